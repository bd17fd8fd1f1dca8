#pragma once

#include "station/StationQuestions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>

/**
 * Answers the station's questions from a script and notes, in order, every question and message: "password:
 * <prompt>" (with " [<title>]" when titled), "yesNo: ", "okCancel: ", "input: <caption>|<prompt>", "message: ",
 * "warning: ", "timed <seconds>: " and "alert <caption>|<ticks>|<beep>: " before the text.
 */
class ScriptedStationQuestions final : public StationQuestions {
public:
    /** One answer: the text typed into a password or input box (nothing for Cancel), or Yes/OK as `yes`. */
    struct Answer {
        std::optional<QString> text;
        bool yes = false;
    };
    static Answer typed(const QString& text) { return {text, true}; }
    static Answer cancel() { return {std::nullopt, false}; }
    static Answer yes() { return {std::nullopt, true}; }
    static Answer no() { return {std::nullopt, false}; }

    std::deque<Answer> answers;
    QStringList asked;
    /** Runs as each question is up, before it is answered. */
    std::function<void()> whileAsked;

    std::optional<QString> password(const QString& prompt, const QString& title) override
    {
        return next(QStringLiteral("password: ") + prompt + (title.isEmpty() ? QString() : " [" + title + "]")).text;
    }
    void message(const QString& text) override { asked << QStringLiteral("message: ") + text; }
    void warning(const QString& text) override { asked << QStringLiteral("warning: ") + text; }
    bool yesNo(const QString& text) override { return next(QStringLiteral("yesNo: ") + text).yes; }
    bool okCancel(const QString& text) override { return next(QStringLiteral("okCancel: ") + text).yes; }
    std::optional<QString> input(const QString& prompt, const QString& caption) override
    {
        return next(QStringLiteral("input: ") + caption + u'|' + prompt).text;
    }
    void timedMessage(const QString& text, int seconds) override
    {
        asked << QStringLiteral("timed %1: ").arg(seconds) + text;
    }
    void alert(const QString& text, const QString& caption, int ticks, bool beep) override
    {
        asked << QStringLiteral("alert %1|%2|%3: ").arg(caption).arg(ticks).arg(beep ? 1 : 0) + text;
    }

private:
    Answer next(const QString& question)
    {
        asked << question;
        if (whileAsked)
            whileAsked();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << question.toStdString();
            return cancel();
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};
