#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

/** The title window of the partner edition (branding code 5): title, version and the partner's details for 5 s. */
class TitleOrvane : public QDialog {
    Q_OBJECT
public:
    explicit TitleOrvane(QWidget* parent = nullptr);

    QLabel* Label13; // version
    // The partner's block, fixed at design.
    QLabel* Label1;  // firm name
    QLabel* Label2;  // product line
    QLabel* Label3;  // street
    QLabel* Label4;  // town
    QLabel* Label5;  // telephone and fax
    QLabel* Label6;  // e-mail
    QLabel* Label7;  // web
    QLabel* Label8;  // first sales line
    QLabel* Label9;  // second sales line
    QLabel* Label10; // rights notice
    QPushButton* Command1;
    QTimer* Timer1;

    void Command1_Click();
    void Timer1_Timer();
};
