#pragma once

#include "station/BadgeDecode.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QtGlobal>

class QKeyEvent;
class QModelIndex;
class EntryWindow;

/**
 * The identification handlers of the main window's name list (List1) and entry box (NameOrIDText), installed
 * on the main window by attach(): picking a name by mouse, arrow keys, a typed line number or typed name letters,
 * the starts by mouse release and Enter, and the look-up of a typed or wedge-scanned entry.
 */
class Identification : public QObject {
    Q_OBJECT
public:
    /** Installs the handlers on `form` (once; a second call returns the handlers already there). */
    static Identification* attach(EntryWindow& form);

    /** Letters typed into the list since the last start attempt. */
    const QString& typedPrefix() const { return m_typedPrefix; }
    /** Digits typed into the list since the last start attempt, as a number. */
    qint32 typedLineNumber() const { return m_typedLineNumber; }

    /** CurrentPerson follows the list's selection, whoever moved it. */
    void List1_Click(const QModelIndex& current);
    /** A character typed into the list (Enter included); returns whether the list must not see it as well. */
    bool List1_KeyPress(QKeyEvent* event);
    void List1_KeyUp(QKeyEvent* event);
    void List1_MouseUp();
    void List1_DblClick();
    /** Enter in the entry box: the look-up, enrolment or the not-found message, then the box is emptied. */
    void NameOrIDText_KeyPress(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Identification(EntryWindow& form);
    void selectEntry(qint32 index);
    void startFromList(bool guarded);
    void identifyTypedEntry(const QString& typed);

    EntryWindow& m_form;
    QObject* m_list = nullptr;
    QObject* m_listViewport = nullptr;
    QObject* m_entry = nullptr;
    QString m_typedPrefix;
    qint32 m_typedLineNumber = 0;
    // A double click is one start: the release that ends it starts nothing more.
    bool m_ignoreNextRelease = false;
    QElapsedTimer m_sinceMouseStart;
};

/**
 * The end of every identification path once a person is known: the gates (see passIdentificationGates), then
 * the test. Returns whether a test window opened.
 */
bool identifyPerson(qint32 index, const BadgeNotice* expiredNotice = nullptr);

/** Shows a reader path's message in its form (see tellBadgeNotice). */
void showBadgeNotice(const BadgeNotice& notice);
