#pragma once

#include "records/Messages.h"
#include "records/TestReading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

/** A fresh program directory per test: the working directory while the test runs, restored after. */
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    QString path() const { return m_dir.path() + '/'; }
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

/** Records what the records layer would have shown. */
class FakeMessages final : public Messages {
public:
    struct Shown {
        QString text;
        int seconds;
        bool box;
    };
    FakeMessages();
    ~FakeMessages() override;
    void showTimedMessage(const QString& text, int seconds) override { shown.push_back({text, seconds, false}); }
    void warningBox(const QString& text) override { shown.push_back({text, 0, true}); }
    std::vector<Shown> shown;
};

/** Lines joined by CR LF, each ended by one. */
QByteArray crlf(const QStringList& lines);

/** A tester's result with these verdict codes and readings; the readings are a passing test's unless given. */
TestReading testReading(const char* wrist, const char* left, const char* right, float wristReading = 5.67f,
                        float leftReading = 30.12f, float rightReading = 50.45f);
/** A test whose reading failed: a communication failure. */
TestReading comFailReading();
