#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPushButton;
class QTimer;

/**
 * "Combine Name Information": runs one combine of the stations' records files into the server's on the first
 * tick of Timer1 after it is loaded, shows its progress and closes itself 2 seconds after "Done.". A request
 * to close it while the combine runs is carried out when the combine ends, so a run is never cut short
 * between its backups and its write.
 */
class NamesForm : public QDialog {
    Q_OBJECT
public:
    explicit NamesForm(QWidget* parent = nullptr);

    QLabel* Label7;
    QLabel* Label1;
    QLabel* FileLabel;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* LinesLabel;
    QLabel* Label4;
    QLabel* OutFileLabel;
    QLabel* OutLinesLabel;
    QLabel* StatusLabel;
    QPushButton* OkBut;
    QTimer* Timer1;
    QTimer* Timer2;

    void Timer1_Timer();
    void Timer2_Timer();
    void OkBut_Click();

    bool isRunning() const { return m_running; }

signals:
    /**
     * The combine has ended, or the window closed before it began; `written` tells whether the server's records
     * file was replaced.
     */
    void combineFinished(bool written);

public slots:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /** Lets the window repaint now and then during a long run, not at every line. */
    void keepShowing();

    bool m_running = false;
    bool m_ran = false;
    bool m_closeRequested = false;
    QElapsedTimer m_sincePaint;
};

/**
 * The menu's "Add new names entered from test stations" once its check passed: the window shown modally, then
 * the employee records file read again.
 */
void runNamesCombine(QWidget* parent);

/**
 * The scheduler's combine: the window shown without waiting; it deletes itself when closed. Connect to
 * combineFinished to act once the combine has ended.
 */
NamesForm* startNamesCombine(QWidget* parent);
