#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>

/**
 * Acts on modal windows as they come up, one step per window, in order, so that exec() never blocks a test.
 * A window still waiting when the time runs out is closed, and the test fails.
 */
class ModalDriver {
public:
    explicit ModalDriver(int timeoutMs = 10000) : m_timeoutMs(timeoutMs)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
        m_clock.start();
    }
    ~ModalDriver() { m_poll.stop(); }

    /** The next window of type T gets `act`. */
    template <class T> ModalDriver& on(std::function<void(T*)> act)
    {
        m_steps.push_back({[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                           [act](QWidget* w) { act(qobject_cast<T*>(w)); }});
        return *this;
    }
    /** Steps not yet taken. */
    int pending() const { return int(m_steps.size()); }

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void poll()
    {
        if (m_busy)
            return;
        m_busy = true;
        if (!m_steps.empty()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->property("drivenByTest").toBool() || !m_steps.front().matches(w))
                    continue;
                w->setProperty("drivenByTest", true);
                const Step step = m_steps.front();
                m_steps.pop_front();
                step.act(w);
                break;
            }
        }
        if (m_clock.elapsed() > m_timeoutMs) {
            bool closed = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                    d->done(QDialog::Rejected);
                    closed = true;
                }
            }
            if (closed || !m_steps.empty()) {
                ADD_FAILURE() << "a modal window was still waiting, or a step never found its window";
                m_steps.clear();
            }
            m_clock.restart();
        }
        m_busy = false;
    }

    QTimer m_poll;
    QElapsedTimer m_clock;
    std::deque<Step> m_steps;
    int m_timeoutMs;
    bool m_busy = false;
};
