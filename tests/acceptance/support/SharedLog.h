#pragma once

/*
 * Stations that share one log, tried from outside. Every writer's lines carry a number of their own in the last
 * reading, so that each line can be counted wherever it went.
 */

#include "acceptance/support/Station.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

inline const QString kBox = QStringLiteral("esdlog"); // the standard boxes carry the program's name
inline const QString kTestWindow = QStringLiteral(" ESD Protection Test Results");

// ---- files

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
/** The lines of a file split at CR LF, empty ones left out. */
QStringList linesOf(const QString& path);

// ---- numbered lines

/** `n` / 100 as the log writes a reading (05.67). */
QString numberText(int n);
/** The number a line carries in its last reading, -1 when it has none. */
int numberOf(const QString& line);
/** How often each number of the writer `name` occurs in these files; `offset` is taken off each number. */
std::map<int, int> tally(const QStringList& files, const QString& name, int offset = 0);
/**
 * Empty when every number of `expected` occurs exactly once in `files`; otherwise which are missing or doubled,
 * and in which of `elsewhere` the missing ones are.
 */
std::string onceEach(const std::set<int>& expected, const QStringList& files, const QString& name,
                     const QStringList& elsewhere = {}, int offset = 0);
std::set<int> oneTo(int count);

// ---- the testing station

/** Right heel 50.00 + n / 100: over the tester's limit, so each line is answered and the test window re-arms. */
QByteArray faultLine(int n);
inline constexpr int kFaultOffset = 5000;

/**
 * A second station on a display of its own, whose tester tests about once a second from another thread: every
 * answer it gets is one judged reading that must reach the log.
 */
class TestingStation {
public:
    TestingStation() = default;
    ~TestingStation();
    TestingStation(const TestingStation&) = delete;
    TestingStation& operator=(const TestingStation&) = delete;

    /** Starts it in a program folder of its own with its log in `logFolder` (ending in "/", as typed). */
    void start(const QString& logFolder);
    void openTest();
    void startTesting();
    /** Stops testing; the numbers of the answered tests. */
    std::set<int> stopTesting();
    int boxes() const { return m_boxes; }
    /** How many tests were answered so far. */
    size_t answeredCount();

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};

private:
    std::thread m_loop;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_boxes = 0;
    std::mutex m_mutex;
    std::set<int> m_answered;
};
