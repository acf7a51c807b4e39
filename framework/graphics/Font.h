#pragma once

#include "framework/core/Events.h"
#include "framework/core/Persistent.h"
#include "framework/graphics/Colors.h"

#include <QFlags>
#include <QFont>
#include <QObject>
#include <QString>

// The typeface of a control's text, as layouts describe it. Every change is
// announced through changed() and OnChange, so the control that owns the font
// can redraw and pass it on to the controls that inherit it.
class TFont : public QObject, public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
public:
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    TFont();
    ~TFont() override;
    QObject *object() override { return this; }

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // Negative: the height of the characters in pixels. Positive: the height
    // of the whole character cell, internal leading included.
    int Height() const { return m_height; }
    void SetHeight(int height);
    const QString &Name() const { return m_name; }
    void SetName(const QString &name);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);

    // Another font: takes over all its values, with one notification when
    // any of them differs. Anything else fails with EConvertError.
    void Assign(TPersistent *source) override;
    bool operator==(const TFont &other) const;

    // The Qt font to draw with; the family falls back to a substitute of the
    // same metrics (registerFontSubstitutes), then by kind (serif, sans
    // serif, fixed) when this system lacks the named one.
    QFont qfont() const;
    QColor qcolor() const { return ColorToQColor(m_color); }

    TNotifyEvent OnChange;

signals:
    void changed();

private:
    void Changed();

    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    TFontStyles m_style;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)

// Tells Qt which installed families stand in for the ones layouts name
// ("MS Sans Serif", "Times New Roman", ...): faces with the same character
// widths, so that text takes the room the layouts give it. Runs once; the
// framework's start-up and the first TFont::qfont() call it.
void registerFontSubstitutes();

using TFontStyle = TFont::TFontStyle;
using TFontStyles = TFont::TFontStyles;
inline constexpr TFontStyle fsBold = TFont::fsBold;
inline constexpr TFontStyle fsItalic = TFont::fsItalic;
