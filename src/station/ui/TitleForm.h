#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

/** The title window of every edition but the partner's: title, version and the supplier's details for 5 s. */
class TitleForm : public QDialog {
    Q_OBJECT
public:
    explicit TitleForm(QWidget* parent = nullptr);

    QLabel* Label1; // version
    QLabel* Label7; // firm name
    QLabel* Label3; // slogan
    QLabel* Label2; // street
    QLabel* Label4; // town
    QLabel* Label5; // telephone and fax
    QLabel* Label6; // rights notice
    QPushButton* Command1;
    QTimer* Timer1;

    void Command1_Click();
    void Timer1_Timer();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

/** Shows the title window of this build's edition modally, a fresh one each time, and returns when it closes. */
void showTitleWindow(QWidget* parent = nullptr);
