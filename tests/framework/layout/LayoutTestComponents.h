#pragma once

// Small component classes that exercise every kind of stored value: a form
// with handlers and component references, a control-like item that nests, a
// non-visual component, a font-like object with published properties and a
// clip-like object with a binary property. Shared by the tests and the fuzzer.

#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/core/Filer.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>

class TStream;

// When set, Loaded appends "name:componentCountOfTheOwner" here.
extern QStringList *g_loadedLog;

class TTestFont : public QObject, public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(int Height MEMBER m_height)
    Q_PROPERTY(QColor Color MEMBER m_color)
    Q_PROPERTY(TFontStyles Style READ style WRITE setStyle)
public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    QObject *object() override { return this; }
    TFontStyles style() const { return m_style; }
    void setStyle(TFontStyles s) { m_style = s; }

    QString m_name = QStringLiteral("Sans");
    int m_height = -11;
    QColor m_color = QColor(0, 0, 0);
    TFontStyles m_style;
};

// Holds bytes stored as the binary property "Data", always written.
class TTestClip : public QObject, public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Loop MEMBER m_loop)
public:
    QObject *object() override { return this; }
    void DefineProperties(TFiler *filer) override;

    bool m_loop = false;
    QByteArray m_data;
    int m_reads = 0;
};

class TTestItem : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left MEMBER m_left)
    Q_PROPERTY(int Top MEMBER m_top)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Visible MEMBER m_visible)
    Q_PROPERTY(TTestKind Kind MEMBER m_kind)
    Q_PROPERTY(TTestOptions Options READ options WRITE setOptions)
    Q_PROPERTY(double Ratio MEMBER m_ratio)
    Q_PROPERTY(qint64 Tag MEMBER m_tag)
    Q_PROPERTY(QStringList Lines MEMBER m_lines)
    Q_PROPERTY(int Count READ count) // computed, never stored
    Q_PROPERTY(TTestFont *Font READ font)
    Q_PROPERTY(TTestClip *Sound READ sound)
public:
    enum TTestKind { tkPlain, tkClose, tkHelp };
    Q_ENUM(TTestKind)
    enum TTestOption { toBold = 1, toFramed = 2, toWide = 4 };
    Q_DECLARE_FLAGS(TTestOptions, TTestOption)
    Q_FLAG(TTestOptions)

    explicit TTestItem(TComponent *owner);
    QObject *object() override { return this; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &c);
    TTestOptions options() const { return m_options; }
    void setOptions(TTestOptions o) { m_options = o; }
    int count() const { return int(m_children.size()); }
    TTestFont *font() { return &m_font; }
    TTestClip *sound() { return &m_sound; }

    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent *parent) override;
    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;
    void Loaded() override;

    TNotifyEvent OnClick;

    int m_left = 0, m_top = 0;
    QString m_caption;
    bool m_visible = true;
    TTestKind m_kind = tkPlain;
    TTestOptions m_options;
    double m_ratio = 1.0;
    qint64 m_tag = 0;
    QStringList m_lines;
    TTestFont m_font;
    TTestClip m_sound;
    TComponent *m_parent = nullptr;
    QList<TComponent *> m_children;
    unsigned m_stateWhenCaptionSet = 0;
    int m_loadedCalls = 0;
};

// A component with no parent: SetParentComponent does nothing.
class TTestTimer : public QObject, public TComponent {
    Q_OBJECT
    Q_CLASSINFO("NoDefault", "Id")
    Q_PROPERTY(int Interval MEMBER m_interval)
    Q_PROPERTY(bool Enabled MEMBER m_enabled)
    Q_PROPERTY(int Id MEMBER m_id)
public:
    explicit TTestTimer(TComponent *owner);
    QObject *object() override { return this; }
    void Loaded() override;

    TNotifyEvent OnTimer;
    int m_interval = 1000;
    bool m_enabled = true;
    int m_id = 0;
    int m_loadedCalls = 0;
};

class TTestForm : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER m_caption)
    Q_PROPERTY(int Width MEMBER m_width)
    Q_PROPERTY(TTestClip *Icon READ icon)
    // References to the components of its layout, set by the reader.
    Q_PROPERTY(TTestItem *Panel1 MEMBER m_panel1)
    Q_PROPERTY(TTestItem *Key1 MEMBER m_key1)
    Q_PROPERTY(TTestTimer *Timer1 MEMBER m_timer1)
public:
    explicit TTestForm(TComponent *owner = nullptr);
    QObject *object() override { return this; }
    TTestClip *icon() { return &m_icon; }

    Q_INVOKABLE void keyClick(QObject *sender) { m_clicks.append(sender); }
    Q_INVOKABLE void formCreate(QObject *sender) { m_clicks.append(sender); }

    // Children in a layout: the components it owns that sit on it directly.
    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;
    void Loaded() override;

    TNotifyEvent OnCreate;
    QString m_caption;
    int m_width = 100;
    TTestClip m_icon;
    TTestItem *m_panel1 = nullptr;
    TTestItem *m_key1 = nullptr;
    TTestTimer *m_timer1 = nullptr;
    QList<QObject *> m_clicks;
    int m_loadedCalls = 0;
};

// Registers the classes above with the class registry.
void registerLayoutTestClasses();
