#include "framework/graphics/Font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <cmath>

void registerFontSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Faces with the widths of the named ones. The 8-point "MS Sans Serif"
    // sets text as wide as the Arial widths at 11 pixels, with a line of 12
    // to 13; a wider fallback would wrap the memo's lines.
    const struct {
        const char *family;
        const char *substitutes[3];
    } table[] = {
        {"MS Sans Serif", {"Liberation Sans", "Arimo", "Arial"}},
        {"Arial", {"Liberation Sans", "Arimo", nullptr}},
        {"Times New Roman", {"Liberation Serif", "Tinos", nullptr}},
        {"Courier New", {"Liberation Mono", "Cousine", nullptr}},
    };
    for (const auto &entry : table) {
        QStringList list;
        for (const char *name : entry.substitutes)
            if (name)
                list += QString::fromLatin1(name);
        QFont::insertSubstitutions(QString::fromLatin1(entry.family), list);
    }
}

namespace {

// The family to ask Qt for: the named one when this system has it, else its
// first installed substitute, else the name as it is (Qt then falls back by
// kind). Qt would reach the same face from the name, but only after sorting
// every installed face by likeness (once for the name and again for the
// substitute, per style and script) although the substitute was known; an
// installed family is taken at once, and its fallbacks for characters it
// lacks are looked up only when such a character comes. One answer per name,
// from the families installed when the first font was made.
QString installedFamily(const QString &name)
{
    if (!qGuiApp)
        return name;
    static QHash<QString, QString> resolved;
    if (const auto found = resolved.constFind(name); found != resolved.cend())
        return *found;
    // By case-folded name; Qt keeps substitutes in lower case.
    static const QHash<QString, QString> installed = [] {
        QHash<QString, QString> families;
        for (QString family : QFontDatabase::families()) {
            // "Family [Foundry]" where two foundries share a family name.
            if (const qsizetype bracket = family.indexOf(QLatin1String(" [")); bracket > 0)
                family.truncate(bracket);
            families.insert(family.toCaseFolded(), family);
        }
        return families;
    }();
    QString family = name;
    if (!installed.contains(name.toCaseFolded())) {
        for (const QString &substitute : QFont::substitutes(name)) {
            if (const auto found = installed.constFind(substitute.toCaseFolded());
                found != installed.cend()) {
                family = *found;
                break;
            }
        }
    }
    resolved.insert(name, family);
    return family;
}

} // namespace

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    Changed();
}

void TFont::SetName(const QString &name)
{
    if (name == m_name || name.isEmpty())
        return;
    m_name = name;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == m_style)
        return;
    m_style = style;
    Changed();
}

void TFont::Assign(TPersistent *source)
{
    auto *other = dynamic_cast<TFont *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (*other == *this)
        return;
    m_color = other->m_color;
    m_height = other->m_height;
    m_name = other->m_name;
    m_style = other->m_style;
    Changed();
}

bool TFont::operator==(const TFont &other) const
{
    return m_color == other.m_color && m_height == other.m_height && m_name == other.m_name &&
           m_style == other.m_style;
}

QFont TFont::qfont() const
{
    registerFontSubstitutes();
    QFont font;
    font.setFamilies({installedFamily(m_name)});
    const QString lower = m_name.toLower();
    if (lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono")))
        font.setStyleHint(QFont::Monospace);
    else if (lower.contains(QLatin1String("times")) || lower.contains(QLatin1String("roman")) ||
             (lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans"))))
        font.setStyleHint(QFont::Serif);
    else
        font.setStyleHint(QFont::SansSerif);
    // A positive height counts the internal leading, about a fifth of the cell.
    // Zero asks for the default height.
    int pixels = m_height < 0 ? -m_height : int(std::lround(m_height * 0.8));
    if (pixels <= 0)
        pixels = 11;
    font.setPixelSize(pixels);
    font.setBold(m_style & fsBold);
    font.setItalic(m_style & fsItalic);
    return font;
}

void TFont::Changed()
{
    emit changed();
    OnChange(this);
}
