#include "app/Wiring.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "station/ui/NameForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("esdlog"));
    // The station must not end while its main window is merely hidden behind a dialog.
    QApplication::setQuitOnLastWindowClosed(false);

    installProgramServices();
    NameForm form;
    wireProgram(form);
    QObject::connect(
        &form, &NameForm::unloaded, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    form.Form_Load();
    RecoverFilesAtStartUp();
    const int rc = QApplication::exec();
    setMessages(nullptr);
    return rc;
}
