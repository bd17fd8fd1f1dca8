#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The password window: one hidden-typed password, handed to the question's caller only; no copy of it is kept
 * for the run. The window tells Cancel apart from any text typed (wasCancelled), so that no typed text is ever
 * taken for Cancel.
 */
class PassForm : public QDialog {
    Q_OBJECT
public:
    explicit PassForm(QWidget* parent = nullptr);

    QLabel* PassFormLabel;
    QLineEdit* PassEdit;
    QPushButton* PassOKBut;
    QPushButton* PassCancelBut;

    void PassOKBut_Click();
    void PassCancelBut_Click();

    /** True unless the window was closed by OK (or Enter). */
    bool wasCancelled() const { return !m_ok; }
    /** The text taken by OK. */
    QString password() const { return m_password; }

    /** Asks with a fresh window: the text typed, or nothing for Cancel. */
    static std::optional<QString> ask(const QString& prompt, QWidget* parent = nullptr);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_ok = false;
    QString m_password;
};
