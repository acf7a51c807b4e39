/*
 * Checks how parseDialText turns typed text or a tel: link into dial steps, and which texts it
 * refuses. Both tests are tables: a row gives a text and the international prefix to parse it
 * with, next to the steps or the error expected. Accepted rows are compared as text through
 * stepsOf, while refused rows must give the exact message and no steps. Since the checks are
 * EXPECTs that print the row's text, one bad row does not hide the rows after it.
 */
#include "sound/DialString.h"

#include <gtest/gtest.h>

namespace {

// Steps written as keys and "," for a pause, so a row reads as what the
// telephone hears.
QString stepsOf(const DialString &parsed)
{
    // The text form loses nothing these rows need, but it is itself under test: a mistake in
    // dialStepsText would show here as a wrong parse.
    return dialStepsText(parsed.steps);
}

// Rows using this prefix expect a leading "+" to become "00", so "+1-555-0100" gives 0015550100.
// Another default would change what those rows must expect.
const QString defaultPrefix = QString::fromLatin1(DefaultInternationalPrefix);

} // namespace

// Letters follow the telephone keypad: PIZZA is 7 4 9 9 2, so "1-800-PIZZA" gives 180074992. In a
// tel: link the first ext parameter counts, whatever its case: ";isub=12;EXT=34;foo;ext=5" adds
// only ",34". An empty "ext=" adds neither a pause nor a key.
TEST(DialString, ReadsNumbersAsPeopleWriteThemAndTelLinks)
{
    // 128 keys is the longest number accepted; the next test refuses 129.
    const QString keys128 = QString(128, u'7');
    const struct {
        QString text;
        // Replaces the "+" key for key, so an empty prefix simply drops it: "+1" dials 1. The
        // prefix counts towards the limit of 128 keys: "+" with 126 sevens is 2 + 126 = 128 and
        // just fits.
        QString prefix;
        QString steps;
    } rows[] = {
        {"0123456789*#", defaultPrefix, "0123456789*#"},
        // Vanity numbers, either case; P in a word is a letter.
        {"1-800-FLOWERS", defaultPrefix, "18003569377"},
        {"1-800-flowers", defaultPrefix, "18003569377"},
        {"1-800-PIZZA", defaultPrefix, "180074992"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", defaultPrefix, "22233344455566677778889999"},
        // Separators and blanks of every width are ignored, line breaks
        // around the number too.
        {"(555) 123-4567", defaultPrefix, "5551234567"},
        {"555.0199 / 12", defaultPrefix, "555019912"},
        {u"555\u00A00199\t12\u2009#"_qs, defaultPrefix, "555019912#"},
        {"  555 0199\r\n", defaultPrefix, "5550199"},
        // Pauses: ",", and "p" alone or in a run of them.
        {"5551234,,1", defaultPrefix, "5551234,,1"},
        {"5551234p1P2pp3", defaultPrefix, "5551234,1,2,,3"},
        {",5", defaultPrefix, ",5"},
        // A leading "+" dials the international prefix the user set.
        {"+44 20 7946 0958", defaultPrefix, "00442079460958"},
        {"(+1) 555 0100", "011", "01115550100"},
        {"+1", "", "1"},
        {keys128, defaultPrefix, keys128},
        {"1" + QString(30, u','), defaultPrefix, "1" + QString(30, u',')},
        {"+" + QString(126, u'7'), defaultPrefix, "00" + QString(126, u'7')},
        // tel: links: escapes decoded, the extension after a pause, other
        // parameters ignored.
        {"tel:5550123", defaultPrefix, "5550123"},
        {"TEL:+1-555-0100;ext=7", defaultPrefix, "0015550100,7"},
        {"tel:+1-555-0100;ext=7", "011", "01115550100,7"},
        {"tel:+1-555-0100;isub=12;EXT=34;foo;ext=5", defaultPrefix, "0015550100,34"},
        {"tel:7042;phone-context=example.com", defaultPrefix, "7042"},
        {"tel:5550100;ext=", defaultPrefix, "5550100"},
        {"tel:555%2D0199%2c1", defaultPrefix, "5550199,1"},
        {"tel:%2B1%20555", defaultPrefix, "001555"},
        {"tel:*31%23", defaultPrefix, "*31#"},
        {"tel:*31#", defaultPrefix, "*31#"},
        {"tel:5%C2%A05", defaultPrefix, "55"},
        {" tel:321\n", defaultPrefix, "321"},
        {"Tel: +1 555 0100", defaultPrefix, "0015550100"},
    };
    for (const auto &row : rows) {
        const DialString parsed = parseDialText(row.text, row.prefix);
        // An empty error is what marks a text as accepted. Both sides are compared as std::string
        // so that a mismatch is printed as readable text.
        EXPECT_EQ(parsed.error.toStdString(), "") << qPrintable(row.text);
        EXPECT_EQ(stepsOf(parsed).toStdString(), QString(row.steps).toStdString())
            << qPrintable(row.text);
    }
    // The rows see only the text form, so this compares the step values themselves: "1,2" must be
    // a key, a pause and a key, in that order.
    EXPECT_EQ(parseDialText("1,2").steps,
              (QList<DialStep>{DialStep::key('1'), DialStep::pause(), DialStep::key('2')}));
}

// Places start at 1 and refer to the text as given, with "tel:" and undecoded escapes included. In
// "tel:1%3B2" the scheme takes places 1 to 4 and the 1 place 5, so the decoded ";" is reported at
// 6, where its escape begins. A broken UTF-8 sequence is named by its first escape: "tel:5%E2%82"
// reports "%E2" at 6, not "%82".
TEST(DialString, RefusesWhatCannotBeDialledNamingTheCharacterAndItsPlace)
{
    // The limit rows go one past what the accepted rows allow. "+" with 127 ones is 2 + 127 = 129
    // keys, and 30 pauses in a link are refused once the extension brings its own pause as the
    // 31st.
    const struct {
        QString text;
        QString prefix;
        // The whole message, compared exactly, so rewording an error in the parser means changing
        // the rows here.
        QString error;
    } rows[] = {
        {"12x4", defaultPrefix,
         "The character \"x\" at place 3 cannot be dialled (a letter stands for a digit only "
         "within a word)"},
        {"555-1234 x56", defaultPrefix,
         "The character \"x\" at place 10 cannot be dialled (a letter stands for a digit only "
         "within a word)"},
        {"12;4", defaultPrefix, "The character \";\" at place 3 cannot be dialled"},
        {"555\n0199", defaultPrefix, "The character U+000A at place 4 cannot be dialled"},
        {"1+2", defaultPrefix,
         "The character \"+\" at place 2 cannot be dialled (a \"+\" can only begin the number)"},
        {",+1", defaultPrefix,
         "The character \"+\" at place 2 cannot be dialled (a \"+\" can only begin the number)"},
        {u"5\u00E9"_qs, defaultPrefix, u"The character \"\u00E9\" at place 2 cannot be dialled"_qs},
        // Places count characters, not the text's code units.
        {u"1\U0001F600;"_qs, defaultPrefix,
         u"The character \"\U0001F600\" at place 2 cannot be dialled"_qs},
        {u"12\uFF13"_qs, defaultPrefix,
         u"The character \"\uFF13\" at place 3 cannot be dialled"_qs},
        {"", defaultPrefix, "There is nothing to dial"},
        {" \n", defaultPrefix, "There is nothing to dial"},
        {"(--)", defaultPrefix, "There is nothing to dial"},
        {",,p", defaultPrefix, "There is nothing to dial"},
        {QString(129, u'1'), defaultPrefix, "The number has more than 128 keys"},
        {"+" + QString(127, u'1'), defaultPrefix, "The number has more than 128 keys"},
        {"1" + QString(31, u','), defaultPrefix, "The number has more than 30 pauses"},
        {"tel:1" + QString(30, u'p') + ";ext=2", defaultPrefix,
         "The number has more than 30 pauses"},
        {"+1", "0x",
         "The international prefix \"0x\" cannot be dialled: it may hold only digits, * and #"},
        {"tel:", defaultPrefix, "There is nothing to dial"},
        {"tel:;ext=5", defaultPrefix, "There is nothing to dial"},
        {"tel:12x4", defaultPrefix,
         "The character \"x\" at place 7 cannot be dialled (a letter stands for a digit only "
         "within a word)"},
        {"tel:1%3B2", defaultPrefix, "The character \";\" at place 6 cannot be dialled"},
        {"tel:+1%E2%82%AC", defaultPrefix,
         u"The character \"\u20AC\" at place 7 cannot be dialled"_qs},
        {"tel:5550100;ext=+7", defaultPrefix,
         "The character \"+\" at place 17 cannot be dialled (a \"+\" can only begin the "
         "number)"},
        {"tel:555%2x1", defaultPrefix, "The escape \"%2x\" at place 8 cannot be read"},
        {"tel:555%", defaultPrefix, "The escape \"%\" at place 8 cannot be read"},
        {"tel:555%4", defaultPrefix, "The escape \"%4\" at place 8 cannot be read"},
        {"tel:5%E2%82", defaultPrefix, "The escape \"%E2\" at place 6 cannot be read"},
        {"tel:5%E2%821", defaultPrefix, "The escape \"%E2\" at place 6 cannot be read"},
        {"tel:%FF1", defaultPrefix, "The escape \"%FF\" at place 5 cannot be read"},
    };
    for (const auto &row : rows) {
        const DialString parsed = parseDialText(row.text, row.prefix);
        EXPECT_EQ(parsed.error.toStdString(), row.error.toStdString()) << qPrintable(row.text);
        // Nothing of a refused text is dialled.
        EXPECT_TRUE(parsed.steps.isEmpty()) << qPrintable(row.text);
    }
}
