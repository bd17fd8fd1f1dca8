/*
 * Gives each test its own temporary working directory with fresh program state and no retry waits,
 * then restores the old directory and the wait scale afterwards. FakeMessages installs itself as
 * the message sink and removes itself when destroyed. The rest builds CR LF file bytes and tester
 * readings.
 */
#include "support/TestSupport.h"

#include "platform/Retry.h"
#include "records/Program.h"

#include <QDir>
#include <QFile>

ScratchDir::ScratchDir() : m_oldCwd(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    resetProgram();
    // A scale of 0 lets retries run without waiting; the destructor sets it back to 1.
    setRetryWaitScale(0.0);
}

ScratchDir::~ScratchDir()
{
    QDir::setCurrent(m_oldCwd);
    setRetryWaitScale(1.0);
}

void ScratchDir::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray ScratchDir::read(const QString& name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FakeMessages::FakeMessages()
{
    setMessages(this);
}

FakeMessages::~FakeMessages()
{
    setMessages(nullptr);
}

QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    // For {"a", "b"} this gives "a\r\nb\r\n"; an empty list gives empty bytes.
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

TestReading testReading(const char* wrist, const char* left, const char* right, float wristReading, float leftReading,
                        float rightReading)
{
    TestReading t;
    t.WristVerdict = wrist;
    t.LeftVerdict = left;
    t.RightVerdict = right;
    t.WristReading = wristReading;
    t.LeftReading = leftReading;
    t.RightReading = rightReading;
    return t;
}

TestReading comFailReading()
{
    TestReading t;
    // Only ReadingError is set; every other field keeps its default.
    t.ReadingError = -1;
    return t;
}
