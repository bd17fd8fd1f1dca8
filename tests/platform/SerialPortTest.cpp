/*
 * Tests `SerialPort` through `FakeSerialPort`, whose `feed` delivers bytes as if the line received
 * them. The tests cover parsing "baud,parity,data bits,stop bits" texts, refusing a text while
 * keeping the old settings, and dropping nulls before `received` is emitted. They also cover the
 * per-read input length, Windows-1252 text, and the bounded input buffer. Each read removes what
 * it returns, and clearing or closing drops what waits. The factory `createSerialPort` hands out
 * fakes only while a `FakeSerialPorts` exists, and a device port otherwise.
 */
#include "platform/SerialPort.h"
#include "platform/DeviceSerialPort.h"
#include "support/FakeSerialPort.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(SerialPort, ParsesSettingsTexts)
{
    using P = QSerialPort;
    // Accepted forms: the parity letter in either case, spaces around fields, and stop bits of 1,
    // 1.5 or 2.
    struct Case {
        const char* text;
        SerialLineSettings line;
    } good[] = {
        {"9600,N,7,1", {9600, P::NoParity, P::Data7, P::OneStop}},
        {"9600,n,8,1", {9600, P::NoParity, P::Data8, P::OneStop}},
        {"1200,E,7,1", {1200, P::EvenParity, P::Data7, P::OneStop}},
        {"19200,o,8,2", {19200, P::OddParity, P::Data8, P::TwoStop}},
        {"57600,M,6,1.5", {57600, P::MarkParity, P::Data6, P::OneAndHalfStop}},
        {"300,s,5,1", {300, P::SpaceParity, P::Data5, P::OneStop}},
        {" 2400 , e , 7 , 1 ", {2400, P::EvenParity, P::Data7, P::OneStop}},
    };
    for (const Case& c : good) {
        const auto parsed = SerialPort::parseSettings(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.line) << c.text;
    }
    // Refused: any field count other than four, a parity that is not one known letter, data bits
    // outside 5 to 8, and stop bits other than 1, 1.5 or 2 written just so. A baud that is zero,
    // signed, fractional or not all digits is refused too.
    const char* bad[] = {"",
                         "9600",
                         "9600,N,7",
                         "9600,N,7,1,1",
                         "9600,X,7,1",
                         "9600,NN,7,1",
                         "9600,N,9,1",
                         "9600,N,4,1",
                         "9600,N,7,3",
                         "9600,N,7,1.0",
                         "0,N,8,1",
                         "-9600,N,8,1",
                         "+9600,N,8,1",
                         "96OO,N,8,1",
                         "9600.5,N,8,1",
                         "9600,,8,1"};
    for (const char* text : bad)
        EXPECT_FALSE(SerialPort::parseSettings(text)) << text;
}

TEST(SerialPort, RefusedSettingsKeepTheOldOnes)
{
    FakeSerialPort port;
    ASSERT_TRUE(port.setSettings("1200,E,7,1"));
    // A three-field text fails, and the settings stay 1200,E,7,1.
    EXPECT_FALSE(port.setSettings("1200,E,7"));
    EXPECT_EQ(port.lineSettings().baudRate, 1200);
    EXPECT_EQ(port.lineSettings().parity, QSerialPort::EvenParity);
}

TEST(SerialPort, NullDiscardDropsNullsBeforeTheReceiveEvent)
{
    FakeSerialPort port;
    QSignalSpy spy(&port, &SerialPort::received);
    // With null discard off, nulls stay in the data like any other byte.
    port.feed(QByteArray("A\0B\0", 4));
    EXPECT_EQ(port.readAll(), QByteArray("A\0B\0", 4));

    port.setNullDiscard(true);
    port.feed(QByteArray("\0\0", 2));
    EXPECT_EQ(spy.count(), 1) << "only nulls arrived: nothing to tell";
    // The earlier bytes were already read, so of "\0C\0D" only "CD" remains, with one more signal.
    port.feed(QByteArray("\0C\0D", 4));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(port.readAll(), "CD");
    EXPECT_EQ(port.readAll(), "") << "a read takes what it returns";
}

TEST(SerialPort, InputLengthLimitsOneRead)
{
    FakeSerialPort port;
    // A limit of 3 gives "ABC" then "DEF" and leaves "G"; a limit of 0 lifts it, so the next read
    // takes "G" with "HI".
    port.setInputLength(3);
    port.feed("ABCDEFG");
    EXPECT_EQ(port.readAll(), "ABC");
    EXPECT_EQ(port.readAll(), "DEF");
    port.setInputLength(0);
    port.feed("HI");
    EXPECT_EQ(port.readAll(), "GHI");
}

TEST(SerialPort, ReadTextIsWindows1252)
{
    FakeSerialPort port;
    // Byte 0x80 becomes the euro sign, 0xE9 becomes é, and 0x81, which Windows-1252 leaves
    // unassigned, keeps its own code point.
    port.feed("\x80\xE9\x81");
    EXPECT_EQ(port.readText(), QString::fromUtf8("\u20AC\u00E9\u0081"));
}

TEST(SerialPort, ClearingAndClosingDropWhatWaits)
{
    FakeSerialPort port;
    ASSERT_TRUE(port.open());
    port.feed("junk");
    port.clearInput();
    EXPECT_EQ(port.readAll(), "");
    port.feed("more");
    // Closing drops the unread "more", so the reopened port starts empty.
    port.close();
    ASSERT_TRUE(port.open());
    EXPECT_EQ(port.readAll(), "");
}

TEST(SerialPort, BufferIsBoundedAndKeepsTheOldestBytes)
{
    FakeSerialPort port;
    QSignalSpy spy(&port, &SerialPort::received);
    // This feed is one byte over the limit; the first `kInputLimit` bytes are kept, so the buffer
    // ends in "ab" and "c" is dropped.
    port.feed(QByteArray(SerialPort::kInputLimit - 1, 'a') + "bc");
    port.feed("lost");
    EXPECT_EQ(spy.count(), 1) << "nothing was kept from the second burst";
    const QByteArray got = port.readAll();
    EXPECT_EQ(got.size(), SerialPort::kInputLimit);
    EXPECT_TRUE(got.endsWith("ab"));
    port.feed("next");
    EXPECT_EQ(port.readAll(), "next") << "room again after the read";
}

TEST(SerialPort, FactoryMakesFakesWhileInstalled)
{
    {
        // While `fakes` lives, each port made is a fake it can find by order or by port number.
        FakeSerialPorts fakes;
        auto a = createSerialPort();
        auto b = createSerialPort();
        b->setPortNumber(2);
        ASSERT_EQ(fakes.count(), 2u);
        EXPECT_EQ(fakes.made(0), a.get());
        EXPECT_EQ(fakes.withNumber(2), b.get());
        b.reset();
        // A destroyed fake leaves a null in its slot instead of shifting the others.
        EXPECT_EQ(fakes.made(1), nullptr);
    }
    // With the fakes gone, the factory makes a device port.
    auto real = createSerialPort();
    EXPECT_NE(dynamic_cast<DeviceSerialPort*>(real.get()), nullptr);
}
