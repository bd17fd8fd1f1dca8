#include "station/ui/Identification.h"

#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/ui/ErrMsgFrm.h"
#include "station/IdentificationGates.h"
#include "station/TypedEntry.h"
#include "station/ui/EnrolmentWindows.h"
#include "station/ui/EntryWindow.h"
#include "station/ui/StationQuestionWindows.h"
#include "station/ui/TestSequence.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

namespace {

constexpr int kNotFoundTicks = 16;

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

Identification* Identification::attach(EntryWindow& form)
{
    if (auto* existing = form.findChild<Identification*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Identification(form);
}

Identification::Identification(EntryWindow& form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("Identification"));
    m_list = form.List1;
    m_listViewport = form.List1->viewport();
    m_entry = form.NameOrIDText;
    m_list->installEventFilter(this);
    m_listViewport->installEventFilter(this);
    m_entry->installEventFilter(this);
    connect(form.List1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { List1_Click(current); });
    installTestWindowRename();
}

bool Identification::eventFilter(QObject* watched, QEvent* event)
{
    // The controls are compared as kept here: while the window is destroyed its members are no longer there,
    // and the controls still receive events as they go.
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress)
            return List1_KeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            List1_KeyUp(static_cast<QKeyEvent*>(event));
    } else if (watched == m_listViewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_ignoreNextRelease = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (m_ignoreNextRelease)
                m_ignoreNextRelease = false;
            else
                List1_MouseUp();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            List1_DblClick();
        }
    } else if (watched == m_entry && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            NameOrIDText_KeyPress(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Identification::List1_Click(const QModelIndex& current)
{
    if (current.isValid())
        program().table.CurrentPerson = current.row();
}

bool Identification::List1_KeyPress(QKeyEvent* event)
{
    if (isEnter(event)) {
        // A held Enter starts one test, not one per repeat.
        if (!event->isAutoRepeat())
            startFromList(true);
        return true;
    }
    const QString text = event->text();
    const bool backspace = event->key() == Qt::Key_Backspace;
    // Keys that type no character (arrows, page keys) are the list's own.
    if (text.isEmpty() && !backspace)
        return false;
    m_form.EnterGuard = 0;
    // Typed characters are taken here and not passed on: the list's own search by letters would fight the
    // line-number and name rules.
    if (backspace) {
        m_typedLineNumber /= 10;
        if (!m_typedPrefix.isEmpty())
            m_typedPrefix.chop(1);
        return true;
    }
    const QChar c = text.front();
    const qint32 count = std::min<qint32>(program().table.NameCount, m_form.List1->model()->rowCount());
    if (c >= u'0' && c <= u'9') {
        if (qint64(m_typedLineNumber) * 10 <= count) {
            m_typedLineNumber = m_typedLineNumber * 10 + (c.unicode() - u'0');
            if (m_typedLineNumber >= 1 && m_typedLineNumber <= count)
                selectEntry(m_typedLineNumber - 1);
        }
        return true;
    }
    if (c.unicode() < 32 || c.unicode() == 127)
        return false;
    m_typedPrefix += text;
    const EmployeeTable& table = program().table;
    for (qint32 i = 0; i < count; ++i) {
        if (table[i].FullName.startsWith(m_typedPrefix, Qt::CaseInsensitive)) {
            selectEntry(i);
            break;
        }
    }
    return true;
}

void Identification::List1_KeyUp(QKeyEvent* event)
{
    // Auto-repeat sends releases too: a held key must not open the guard for the Enter after it.
    if (!event->isAutoRepeat())
        m_form.EnterGuard = 0;
}

void Identification::List1_MouseUp()
{
    m_sinceMouseStart.start();
    startFromList(false);
}

void Identification::List1_DblClick()
{
    // A double click is one start: its first click's release has started the person already, and the release
    // that ends it starts nothing more.
    m_ignoreNextRelease = true;
    if (m_sinceMouseStart.isValid() && m_sinceMouseStart.elapsed() <= QApplication::doubleClickInterval())
        return;
    startFromList(false);
}

void Identification::selectEntry(qint32 index)
{
    QListView* list = m_form.List1;
    const QModelIndex entry = list->model()->index(index, 0);
    list->setCurrentIndex(entry);
    list->scrollTo(entry);
}

void Identification::startFromList(bool guarded)
{
    m_typedPrefix.clear();
    m_typedLineNumber = 0;
    EmployeeTable& table = program().table;
    const QModelIndex current = m_form.List1->currentIndex();
    if (!current.isValid() || current.row() >= table.NameCount)
        return;
    table.CurrentPerson = current.row();
    if (guarded && m_form.EnterGuard != 0 && program().settings.BarCodeFlag != 0)
        return;
    identifyPerson(current.row());
}

void Identification::NameOrIDText_KeyPress(QKeyEvent* event)
{
    if (!isEnter(event))
        return;
    const QString typed = m_form.NameOrIDText->text();
    if (typed.isEmpty())
        return;
    identifyTypedEntry(typed);
    // Emptied last, so that the next scan starts clean whatever happened.
    m_form.NameOrIDText->clear();
}

void Identification::identifyTypedEntry(const QString& typed)
{
    RecordsBusy busy;
    Program& p = program();
    const Settings& s = p.settings;
    EmployeeTable& table = p.table;
    const QString cut = typedEntryCut(typed, s);
    table.CurrentPerson = -1;
    qint32 index = findTypedEntry(table, s, cut, typed);
    const bool codeLike = isCodeLike(cut, typed);
    if (index < 0) {
        if (s.AddUnknownID != 0 && codeLike) {
            QString code = cut;
            index = AddUnknownBadge(code, BadgeMatch::Text);
        } else {
            index = badge::fallbackRecord(table);
        }
    }
    table.CurrentPerson = index;
    if (index < 0) {
        const NotFoundText message = typedNotFoundText(s, codeLike);
        ErrMsgFrm::showAlert(message.text, message.caption, kNotFoundTicks, true);
        return;
    }
    identifyPerson(index);
}

bool identifyPerson(qint32 index, const BadgeNotice* expiredNotice)
{
    // The gates ask and may write: the one-second reload waits until the test has started.
    RecordsBusy busy;
    WindowStationQuestions questions(WindowStationQuestions::Parent::ActiveWindow);
    const qint32 tested = passIdentificationGates(questions, index, expiredNotice);
    return tested >= 0 && StartEmployeeTest(tested) != nullptr;
}

void showBadgeNotice(const BadgeNotice& notice)
{
    WindowStationQuestions questions;
    tellBadgeNotice(questions, notice);
}
