#include "framework/forms/Form.h"
#include "platform/desktop/WinUser.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

// Where a form goes on the screen: centred or where the layout put it the
// first time, back where it was after being hidden, kept inside its screen,
// and placed frame and all once the window manager says how large the
// frame is.

QRect TForm::BoundsRect() const
{
    // pos() knows whether a position given before the window manager framed
    // the window has been applied to the frame yet; frameGeometry() does not.
    return {pos(), frameGeometry().size()};
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    m_designedAt = QPoint(left, top);
    move(left, top);
    setClientSize(width - frameExtra.width(), height - frameExtra.height());
}

bool TForm::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->geometry();
    const std::optional<QMargins> margins = frameMargins();
    if (!margins) {
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        return false;
    }
    // Reckoned in fractions of Qt's pixels where the window manager gives
    // the frame in the screen's: on a scaled screen a one-pixel border is
    // half of one of Qt's, and rounding each side first would put the
    // frame a pixel or two off the middle.
    QMarginsF frame(*margins);
    if (const std::optional<QMargins> extents =
            internalWinId() ? frameExtents(HWND(internalWinId())) : std::nullopt) {
        const qreal ratio = devicePixelRatioF();
        frame = QMarginsF(extents->left() / ratio, extents->top() / ratio, extents->right() / ratio,
                          extents->bottom() / ratio);
    }
    const qreal x =
        area.x() + (area.width() - (width() + frame.left() + frame.right())) / 2.0 + frame.left();
    const qreal y =
        area.y() + (area.height() - (height() + frame.top() + frame.bottom())) / 2.0 + frame.top();
    setGeometry(QRect(QPoint(qRound(x), qRound(y)), size()));
    return true;
}

bool TForm::placeDesigned()
{
    // Where Qt holds a hidden window is what the window system last said of
    // it, which need not be where it was put (a native window made before
    // its first show is reported where the server made it).
    const std::optional<QMargins> margins = frameMargins();
    if (margins)
        placeFrame(*m_designedAt, *margins);
    else
        move(*m_designedAt);
    return margins.has_value();
}

void TForm::keepOnScreen()
{
    const std::optional<QMargins> margins = frameMargins();
    const QRect frame = margins ? geometry().marginsAdded(*margins) : frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    // What panels leave free; a window larger than that keeps its top-left
    // corner (its title bar) in reach.
    const QRect area = screen->availableGeometry();
    const int x =
        std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y =
        std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    if (QPoint(x, y) == frame.topLeft())
        return;
    if (margins)
        placeFrame(QPoint(x, y), *margins);
    else
        move(x, y);
}

void TForm::placeForShow()
{
    // Whether the window was placed knowing its frame: the frame's size may
    // arrive from the window manager at any moment, so it is the placing's
    // own answer that counts, not a later look.
    bool framed = frameMargins().has_value();
    if (!m_shownBefore) {
        if (m_position == poScreenCenter)
            framed = centreOnScreen();
        else if (m_designedAt)
            framed = placeDesigned();
    } else if (m_hiddenAt) {
        setGeometry(QRect(*m_hiddenAt, size()));
    }
    keepOnScreen();
    // Once the frame is known, if it is not yet: a look at a place the
    // window manager reports before it has placed the window (a window
    // made anew for a dialog's type is first reported at the server's
    // origin) would move it there.
    m_keepFrameOnScreen = !framed;
    if (!m_shownBefore) {
        m_placeFrame = !framed;
        m_framePos = pos();
    }
}

void TForm::rememberHiddenPlace()
{
    if (isVisible())
        m_hiddenAt = geometry().topLeft();
    m_placeFrame = false; // where it is now is where it comes back
}

void TForm::settlePlacement()
{
    placeFrameOnce();
    if (m_keepFrameOnScreen && !m_placeFrame && isVisible() && framedPlace()) {
        m_keepFrameOnScreen = false;
        keepOnScreen();
    }
}

bool TForm::framedPlace() const
{
    // While the window manager frames a window, Qt first hears of the
    // client's place within the frame: a window kept on the screen from
    // there would be sent to the screen's corner.
    const std::optional<QMargins> margins = frameMargins();
    const QPoint client = geometry().topLeft();
    return margins && client != QPoint() && client != QPoint(margins->left(), margins->top());
}

std::optional<QMargins> TForm::frameMargins() const
{
    // Before the window is framed Qt may give a frame smaller than the window.
    const QRect frame = frameGeometry(), client = geometry();
    if (frame != client && frame.contains(client))
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    // Qt learns of the frame only from some window managers; the others
    // tell it on the window (the frame is the server's, in device pixels).
    if (!internalWinId())
        return std::nullopt;
    const std::optional<QMargins> extents = frameExtents(HWND(internalWinId()));
    if (!extents)
        return std::nullopt;
    const qreal ratio = devicePixelRatioF();
    return QMargins(qRound(extents->left() / ratio), qRound(extents->top() / ratio),
                    qRound(extents->right() / ratio), qRound(extents->bottom() / ratio));
}

void TForm::placeFrame(QPoint frameOrigin, const QMargins &margins)
{
    // The client area's place, which every window manager takes as it is;
    // a frame's place is read one way by some and another way by others.
    setGeometry(QRect(frameOrigin + QPoint(margins.left(), margins.top()), size()));
}

void TForm::placeFrameOnce()
{
    if (!m_placeFrame)
        return;
    const std::optional<QMargins> margins = frameMargins();
    if (!margins)
        return;
    // The client area was placed where the frame was meant to be. Framed in
    // place already, it stays; elsewhere it was moved meanwhile, or Qt has
    // a passing position (one within the frame, which some window managers
    // report first), and it is left as it is.
    // Centred without the frame: centred again with it, wherever Qt has the
    // window meanwhile (what it has heard of a window being framed may lag).
    if (m_position == poScreenCenter) {
        m_placeFrame = false;
        centreOnScreen();
        return;
    }
    const QPoint client = geometry().topLeft();
    if (client - QPoint(margins->left(), margins->top()) == m_framePos) {
        m_placeFrame = false;
    } else if (client == m_framePos) {
        m_placeFrame = false;
        if (m_position == poScreenCenter)
            centreOnScreen();
        else
            placeFrame(m_framePos, *margins);
    }
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Some window managers tell of the frame only after the window has
    // been shown and has settled, with nothing else to follow.
    if (m_placeFrame && isFrameExtentsChange(eventType, message))
        placeFrameOnce();
    return TWinControl::nativeEvent(eventType, message, result);
}
