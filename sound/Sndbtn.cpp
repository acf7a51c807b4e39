#include "sound/Sndbtn.h"
#include "framework/core/MemoryStream.h"
#include "platform/MMSystem.h"
#include "sound/Waveplay.h"

TSndBitBtn::TSndBitBtn(TComponent *owner) : TBitBtn(owner), m_sound(new TWave) {}

TSndBitBtn::~TSndBitBtn()
{
    sndPlaySoundA(nullptr, SND_SYNC, 0);
    delete m_sound;
    m_sound = nullptr;
}

void TSndBitBtn::SetSound(TWave *value)
{
    m_sound->Assign(value);
}

void TSndBitBtn::Play()
{
    // The clip's own buffer goes out as it lies: no copy, no parsing here.
    TMemoryStream *image = m_sound->Stream();
    sndPlaySoundA(image->Memory(), SND_MEMORY, std::size_t(image->Size()));
}

void TSndBitBtn::Click()
{
    if (!takePress || !takePress(this))
        Play();
    TBitBtn::Click();
}
