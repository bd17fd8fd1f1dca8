#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/** "Simple Help": the program directory's HELP.TXT in a window of its own, modeless; Enter or Esc closes it. */
class HelpForm : public QDialog {
    Q_OBJECT
public:
    explicit HelpForm(QWidget* parent = nullptr);

    QPushButton* CloseBut = nullptr;
    QPlainTextEdit* TextBox = nullptr;

    /** Reads HELP.TXT into the box; a file that cannot be read is said in a box and leaves the text empty. */
    void Form_Load();
    void CloseBut_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/** Shows a fresh help window without blocking; it deletes itself when closed. */
HelpForm* showSimpleHelp(QWidget* parent);
