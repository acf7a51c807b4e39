#pragma once

#include "framework/controls/Buttons.h"
#include "sound/Waveplay.h"

#include <functional>

// A glyph button that owns a wave clip and plays it, to its end, on every
// press before the button's own click handling runs: the tone comes first,
// the handler after it.
class TSndBitBtn : public TBitBtn {
    Q_OBJECT
    Q_PROPERTY(TWave *Sound READ Sound WRITE SetSound)
public:
    // Starts with an empty clip of its own.
    explicit TSndBitBtn(TComponent *owner = nullptr);
    // Stops any sound that plays before the clip goes.
    ~TSndBitBtn() override;

    // The key's own clip, for as long as the key lives.
    TWave *Sound() const { return m_sound; }
    // Assigns value into the key's own clip; never replaces it.
    void SetSound(TWave *value);

    // Plays the clip from memory and returns when it has been heard. An
    // empty clip hands over no image, which only stops what plays.
    void Play();
    // Plays the clip, unless takePress takes the press over; then the
    // inherited click handling.
    void Click() override;

    // Where set, each press is offered to it first: when it answers true it
    // has taken the press over (to play it later, behind a number the keypad
    // is dialling), and the key plays nothing now. The click handler runs
    // either way.
    std::function<bool(TSndBitBtn *key)> takePress;

private:
    TWave *m_sound;
};
