#pragma once

#include <QList>
#include <QString>

// A whole telephone number as the keypad dials it: the keys one after the
// other, with pauses where a voice menu waits. The text is what a person has
// at hand: "1-800-FLOWERS", "(555) 123-4567", "+44 20 7946 0958,,3" or a tel:
// link ("tel:+1-555-0100;ext=7").

// One step of a number: a keypad key, or a pause of DialPauseMs.
struct DialStep {
    enum Kind { Key, Pause };
    Kind kind = Key;
    char symbol = 0; // '0'..'9', '*' or '#' for a key; 0 for a pause

    static DialStep key(char symbol) { return {Key, symbol}; }
    static DialStep pause() { return {Pause, 0}; }
    bool operator==(const DialStep &) const = default;
};

// What "," or "p" waits, and what an extension waits before it is dialled.
inline constexpr int DialPauseMs = 2000;
// A number with more keys than this is refused: no telephone number is that
// long, and a pasted page of text is not a number.
inline constexpr int DialMaxKeys = 128;
// And a number that waits longer than a minute is a slip, not a voice menu.
inline constexpr int DialMaxPauses = 30;
// What a leading "+" dials unless the user has set another prefix.
inline constexpr char DefaultInternationalPrefix[] = "00";

struct DialString {
    QList<DialStep> steps;
    // Why the text cannot be dialled, for a person to read (no full stop at
    // the end); empty when it can.
    QString error;

    bool ok() const { return error.isEmpty(); }
    int keyCount() const;
};

// Reads text as a tel: URI when it begins with "tel:" (any case), else as a
// dial string:
// - digits, "*" and "#" are keys; "," is a pause;
// - letters in words of two or more are the digit whose key carries them
//   (ABC 2, DEF 3, GHI 4, JKL 5, MNO 6, PQRS 7, TUV 8, WXYZ 9; either case);
//   a "p" on its own, or a run of them, is a pause each; any other single
//   letter is refused;
// - blanks and "-" "." "(" ")" "/" are ignored, and so are line breaks
//   before and after the number;
// - a "+" before the first key dials internationalPrefix;
// - in a tel: URI, percent-escapes are decoded first, ";ext=" is dialled
//   after a pause and other parameters are ignored.
// Anything else is refused, naming the character and its place (counted in
// characters from 1, in the text as given); so is a text with no key to dial
// with more than DialMaxKeys keys or DialMaxPauses pauses, and a prefix that is
// not keys alone.
DialString
parseDialText(const QString &text,
              const QString &internationalPrefix = QString::fromLatin1(DefaultInternationalPrefix));

// The steps written as a dial string ("," for a pause) that reads back as
// the same steps.
QString dialStepsText(const QList<DialStep> &steps);

// A keypad key's name for a listener: its symbol and the letters its face
// carries ("2 ABC", "1"), and for "*" and "#" the words a telephone's user
// says ("star", "pound"), which speech would otherwise drop as punctuation.
QString keypadKeyName(char symbol);
