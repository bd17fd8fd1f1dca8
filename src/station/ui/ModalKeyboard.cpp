#include "station/ui/ModalKeyboard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class ModalKeyboard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Activation waits for the window to be mapped, so asking at once is enough.
            if (w->isWindow() && w->isModal())
                w->activateWindow();
        }
        return false;
    }
};

} // namespace

void installModalKeyboard()
{
    static ModalKeyboard* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ModalKeyboard(qApp);
    qApp->installEventFilter(filter);
}
