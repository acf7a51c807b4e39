/*
 * Carves strips off one shrinking rectangle to lay out a container's visible aligned controls.
 * AlignControls takes the edges in a fixed order, sorts the controls of each and hands them to
 * place. That sets the geometry and calls AlignControls again for a control whose size changed, so
 * a resize runs down the tree until sizes stop changing. realignParent enters one level up, from
 * the control that changed.
 */
#include "framework/controls/Align.h"
#include "framework/controls/Control.h"

#include <QList>
#include <algorithm>

TAlignable::~TAlignable() = default;
TAlignContainer::~TAlignContainer() = default;

namespace {

TAlign alignOf(const TControl *control)
{
    const auto *alignable = dynamic_cast<const TAlignable *>(control);
    return alignable ? alignable->Align() : alNone;
}

// Whether a goes before b on that edge.
bool nearerTheEdge(const QRect &a, const QRect &b, TAlign align)
{
    switch (align) {
    case alTop:
        return a.top() < b.top();
    case alLeft:
        return a.left() < b.left();
    default:
        return false;
    }
}

void place(TControl *control, const QRect &bounds)
{
    QWidget *w = control->widget();
    if (w->geometry() == bounds)
        return;
    const QSize before = w->size();
    w->setGeometry(bounds);
    // A hidden widget gets no resize event until it shows: lay out its
    // controls now.
    if (w->size() != before)
        AlignControls(control);
}

} // namespace

void AlignControls(TControl *container)
{
    if (!container || container->isLoading() || container->isDestroying())
        return;
    const auto *custom = dynamic_cast<const TAlignContainer *>(container);
    QRect rest = custom ? custom->alignRect() : container->clientWidget()->rect();

    for (TAlign align : {alTop, alLeft, alClient}) {
        QList<TControl *> list;
        for (int i = 0; i < container->ControlCount(); ++i) {
            TControl *c = container->Controls(i);
            if (!c->Visible() || alignOf(c) != align)
                continue;
            // Tops 20, 0, 20 come out as 0, 20, 20 with the earlier 20 first, since equal
            // positions are passed over. For alClient nothing is nearer, so controls are appended.
            qsizetype at = 0;
            while (at < list.size() &&
                   !nearerTheEdge(c->BoundsRect(), list[at]->BoundsRect(), align))
                ++at;
            list.insert(at, c);
        }
        for (TControl *c : std::as_const(list)) {
            const QRect r = c->BoundsRect();
            switch (align) {
            case alTop:
                place(c, QRect(rest.left(), rest.top(), rest.width(), r.height()));
                // The bottom edge stays: 100 high less a strip of 30 leaves 70, starting 30 lower.
                rest.setTop(rest.top() + r.height());
                break;
            case alLeft:
                place(c, QRect(rest.left(), rest.top(), r.width(), rest.height()));
                rest.setLeft(rest.left() + r.width());
                break;
            default:
                // rest is not reduced here, so several filling controls share one rectangle.
                // Strips bigger than the container make it negative, hence the clamp.
                place(c, QRect(rest.topLeft(),
                               QSize(std::max(0, rest.width()), std::max(0, rest.height()))));
                break;
            }
        }
    }
}

void realignParent(TControl *control)
{
    if (control && !control->isLoading())
        AlignControls(control->Parent());
}
