#pragma once

#include <QAccessibleWidget>
#include <QList>

class TControl;

// What assistive technologies (a screen reader, a magnifier) are told of a
// control: its role (TControl::accessibleRole), the name the widget keeps
// (QWidget::accessibleName, which each control sets from what it shows),
// where it lies and what it holds. Controls whose role is QAccessible::NoRole
// get Qt's own object for their widget (the memo's, with its text).
//
// A control that lies wholly outside its container is never seen: it is
// left out of the container's children unless it holds the window's focus,
// and reported as not showing; readers are told when it joins or leaves them. One that stands in
// for another (TControl::SetPresentedAs) is told as that one: its name and its place.
class TControlAccessible : public QAccessibleWidget {
public:
    explicit TControlAccessible(QWidget *widget);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::State state() const override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // The widget's child widgets that are in the tree now, in creation order.
    QList<QWidget *> shownChildren() const;

private:
    TControl *control() const;
    // The accessible object of the control this one is presented as, or null.
    QAccessibleInterface *presented() const;
};

// Has Qt build TControlAccessible for controls. Runs once, whatever the
// number of calls; every control's constructor calls it.
void installControlAccessibility();

// Whether widget lies wholly outside its parent widget's area.
bool outOfSight(const QWidget *widget);
