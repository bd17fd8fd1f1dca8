#include "reports/ui/DialogForm.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/** What the font dialog showed when it came up. */
struct Shown {
    QString family;
    QString size;
    bool seen = false;
};

/** The family fontconfig gives for `name`, as `fc-match` prints it. */
QString fcMatch(const QString& name)
{
    QProcess fc;
    fc.start("fc-match", {"-f", "%{family[0]}", name});
    if (!fc.waitForFinished(5000) || fc.exitCode() != 0)
        return {};
    return QString::fromUtf8(fc.readAllStandardOutput());
}

/**
 * Opens the real font dialog at `initial`; once it is up, reads what it shows, lets `change` act on it and
 * presses Enter in it.
 */
std::optional<QFont> showAndEnter(const QFont& initial, Shown& shown, const std::function<void(QFontDialog&)>& change)
{
    DialogForm::setFontDialogHook({});
    QTimer::singleShot(0, [&] {
        std::function<void()> poll;
        poll = [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(20, poll);
                return;
            }
            shown.seen = true;
            shown.family = dialog->currentFont().family();
            // The family list's selection and the size box, as a user sees them.
            for (QListView* list : dialog->findChildren<QListView*>()) {
                if (list->currentIndex().isValid() && list->model()->rowCount() == QFontDatabase::families().size())
                    // A family that several foundries make is listed as "Family [foundry]".
                    shown.family = list->currentIndex().data().toString().section(QStringLiteral(" ["), 0, 0);
            }
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            if (edits.size() >= 3)
                shown.size = edits[2]->text();
            if (change)
                change(*dialog);
            QTest::keyClick(dialog, Qt::Key_Return);
        };
        poll();
    });
    DialogForm holder;
    return holder.ShowFont(initial);
}

} // namespace

TEST(DialogFormTest, TheFontDialogOpensAtTheStoredFontAndEnterKeepsItsName)
{
    const QString resolved = fcMatch("Courier");
    ASSERT_FALSE(resolved.isEmpty()) << "fc-match cannot resolve Courier (fonts-urw-base35)";
    QFont stored("Courier");
    stored.setPointSizeF(7.5);

    Shown shown;
    const std::optional<QFont> kept = showAndEnter(stored, shown, {});
    ASSERT_TRUE(shown.seen) << "the font dialog never came up";
    EXPECT_EQ(shown.family.toStdString(), resolved.toStdString()) << "the dialog shows another family selected";
    // The dialog offers whole points: 7.5 is shown as 8 (the size chosen there is not used anyway).
    EXPECT_EQ(shown.size.toStdString(), "8");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->family().toStdString(), "Courier") << "Enter without a change stores another name";

    // A family chosen in the dialog is taken as the dialog names it.
    Shown other;
    const std::optional<QFont> chosen = showAndEnter(stored, other, [](QFontDialog& dialog) {
        QFont mono("Liberation Mono");
        mono.setPointSizeF(9);
        dialog.setCurrentFont(mono);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->family().toStdString(), "Liberation Mono");
}
