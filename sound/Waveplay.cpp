/*
 * Keeps a clip's bytes in a memory stream that several clips may share. Loads from a file or the
 * layout end in LoadFromStream and saves in SaveToStream, while Assign passes on only the pointer
 * to the store.
 */
#include "sound/Waveplay.h"
#include "framework/core/FileStream.h"
#include "framework/core/Filer.h"
#include "framework/core/MemoryStream.h"

TWave::TWave() : m_store(std::make_shared<TMemoryStream>()) {}

TWave::~TWave() = default;

void TWave::LoadFromStream(TStream *source)
{
    const int64_t size = source->Size();
    // Fill a fresh buffer and only then take it over, so a short or failing
    // source cannot leave a half-read image behind.
    TMemoryStream fresh;
    fresh.SetSize(size);
    if (size != 0)
        source->ReadBuffer(fresh.Memory(), size);
    // This swaps the contents, not the pointer, so every clip sharing the store gets the new
    // image, though only this one reports Changed.
    m_store->swap(fresh);
    m_store->SetPosition(0);
    Changed();
}

void TWave::SaveToStream(TStream *target)
{
    target->WriteBuffer(m_store->Memory(), m_store->Size());
}

void TWave::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(&file);
}

void TWave::SaveToFile(const QString &fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TWave::ReadData(TStream *source)
{
    LoadFromStream(source);
}

void TWave::WriteData(TStream *target)
{
    SaveToStream(target);
}

void TWave::Assign(TPersistent *source)
{
    if (!source) {
        Changed();
        return;
    }
    if (auto *wave = dynamic_cast<TWave *>(source)) {
        m_store = wave->m_store;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TWave::DefineProperties(TFiler *filer)
{
    // The last argument is true even for an empty clip, since the constructor makes a store and
    // Assign only replaces it with another clip's.
    filer->DefineBinaryProperty(
        "Data", [this](TStream *s) { ReadData(s); }, [this](TStream *s) { WriteData(s); },
        m_store != nullptr);
}

void TWave::Changed()
{
    // Set before the handler runs, so OnChange already sees it.
    Modified = true;
    OnChange(this);
}
