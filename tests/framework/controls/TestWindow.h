#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/Control.h"

#include <QString>
#include <map>

// A window as the form class will be: a container with a modal result and a
// close action, that owns every control on it.
class TTestWindow : public TWinControl, public TWindowHost {
    Q_OBJECT
public:
    TTestWindow() : TWinControl(nullptr) { SetBounds(0, 0, 200, 200); }
    void SetModalResult(int result) override { modalResults.push_back(result); }
    void Close() override { ++closes; }

    std::vector<int> modalResults;
    int closes = 0;
};

// Builds controls on a window and counts the presses of each button by name.
struct Presses {
    std::map<QString, int> count;

    int total() const
    {
        int sum = 0;
        for (const auto &[name, n] : count)
            sum += n;
        return sum;
    }
    // The one button pressed so far, "" for none, "several" for more.
    QString only() const
    {
        QString name;
        for (const auto &[n, c] : count) {
            if (c == 0)
                continue;
            if (c > 1 || !name.isEmpty())
                return QStringLiteral("several");
            name = n;
        }
        return name;
    }

    template <class T = TBitBtn>
    T *button(TControl *window, TControl *parent, const QString &name, const QString &caption,
              QRect bounds)
    {
        auto *b = new T(window);
        b->SetName(name);
        b->SetParent(parent);
        b->SetCaption(caption);
        b->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        count[name] = 0;
        b->OnClick.set([this, name](QObject *) { ++count[name]; });
        return b;
    }
};

inline TWinControl *panel(TControl *window, TControl *parent, const QString &name, QRect bounds)
{
    auto *p = new TWinControl(window);
    p->SetName(name);
    p->SetParent(parent);
    p->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return p;
}
