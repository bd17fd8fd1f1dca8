#include "station/ui/WindowKeyboard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace {

bool takesKeyboard(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen) || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

class WindowKeyboard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && takesKeyboard(w)) {
            forget(w);
            m_shown.emplace_back(w);
            // Activation waits for the window to be mapped, so asking at once is enough; of several windows
            // opened together the last one shown has the keyboard.
            w->activateWindow();
        } else if (event->type() == QEvent::Hide && takesKeyboard(w)) {
            forget(w);
            QTimer::singleShot(0, this, &WindowKeyboard::giveBackKeyboard);
        }
        return false;
    }

private:
    void forget(QWidget* w)
    {
        std::erase_if(m_shown, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
    }

    // Only where no window has the keyboard: under a window manager it has already given it to one.
    void giveBackKeyboard()
    {
        if (QApplication::activeWindow() && QApplication::activeWindow()->isVisible())
            return;
        for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
            if (*it && (*it)->isVisible() && !(*it)->isMinimized()) {
                (*it)->activateWindow();
                return;
            }
        }
    }

    std::vector<QPointer<QWidget>> m_shown;
};

} // namespace

void installWindowKeyboard()
{
    static WindowKeyboard* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new WindowKeyboard(qApp);
    qApp->installEventFilter(filter);
}
