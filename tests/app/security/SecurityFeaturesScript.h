#pragma once

#include "security/frmSetPassword.h"
#include "widgets/EditorControls.h"

#include "platform/MsgBox.h"
#include "tests/support/TypeText.h"

#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace vl::test {

// What the tests of the Security Features window share: its two frames, the boxes it shows and
// typing as the operator does it.

inline constexpr int RW = vl::app::frmSetPassword::kReadWrite;
inline constexpr int RO = vl::app::frmSetPassword::kReadOnly;

// A box the window must show: its whole text, buttons and icon, title, and the answer given.
struct Box {
    QString text;
    int style;
    QString title;
    MsgBoxResult answer = vbOK;
};

inline Box InvalidOld(int index)
{
    return {index == RW ? QStringLiteral("Invalid Read/Write Password, try again!")
                        : QStringLiteral("Invalid Read-Only Password, try again!"),
            vbOKOnly, QStringLiteral("Set New Password")};
}
inline Box Mismatch()
{
    return {QStringLiteral("New Password and Confirm Password do not match, try again!"), vbOKOnly,
            QStringLiteral("Set New Password")};
}
inline Box TooLong(int capacity)
{
    return {QStringLiteral("The password is too long: at most %1 characters.").arg(capacity), vbOKOnly,
            QStringLiteral("Set New Password")};
}
inline Box Characters()
{
    return {QString::fromLatin1(vl::app::kPasswordCharactersText), vbOKOnly + vbExclamation, QStringLiteral("Set New Password")};
}
inline Box BlankQuestion(int index, MsgBoxResult answer)
{
    const QString access = index == RW ? QStringLiteral("Read/Write") : QStringLiteral("Read-Only");
    return {QStringLiteral("You have chosen a blank password for %1 access.\r\nAre you sure you want to continue?").arg(access),
            vbYesNo, QStringLiteral("Vantelo"), answer};
}
inline Box NeedLoginControl()
{
    return {QStringLiteral("You must enable one kind of Login Dialog Control!"), vbOKOnly + vbCritical,
            QStringLiteral("Login Dialog Control")};
}
inline Box LockOut()
{
    return {QStringLiteral("Changing this configuration will configure the VL so that you will no longer\r\n"
                           "be able to communicate by way of the Vantelo!"),
            vbOKOnly + vbCritical, QStringLiteral("Warning!")};
}

// The boxes shown are exactly `expected`, in order, each with its text, buttons, icon and title.
inline void ExpectShown(const std::vector<MsgBoxCall>& shown, const std::vector<Box>& expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown[k].prompt, expected[k].text);
        EXPECT_EQ(shown[k].style, expected[k].style);
        EXPECT_EQ(shown[k].title, expected[k].title);
    }
}

// A password of `length` characters, not all alike, so that a cut end shows.
inline QString LongPassword(int length, char first = 'a')
{
    QString text;
    for (int k = 0; k < length; ++k)
        text += QLatin1Char(static_cast<char>(first + k % 26));
    return text;
}

// One key press per character, any character.
inline void Type(QLineEdit* box, const QString& text) { TypeText(box, text); }

inline void TypeOld(vl::app::frmSetPassword& d, int index, const QString& password)
{
    Type(d.txtOldPassword[static_cast<std::size_t>(index)], password);
}

inline void TypePair(vl::app::frmSetPassword& d, int index, const QString& password)
{
    Type(d.txtNewPassword[static_cast<std::size_t>(index)], password);
    Type(d.txtConfirmPassword[static_cast<std::size_t>(index)], password);
}

}  // namespace vl::test
