#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

#include <string>

namespace vl::test {

// One typed address and what a window that takes it writes: the plain form, or nothing at all
// (the window shows its own refusal and the record stays as it was). Every window that accepts
// an address, a mask or a gateway drives the same rows, so that no entry point keeps a looser
// reading of its own.
struct AddressEntryRow {
    const char* text;    // as the operator types it
    const char* stored;  // the text the record holds afterwards; nullptr: refused
    const char* why;
};

// The accepted rows pass every window's own further rules: a host address under the masks
// 255.255.255.0 and 255.255.0.0, not the PC's 10.77.0.1, a usable gateway. A window's record
// holds another address before each row, so that a write shows.
inline constexpr AddressEntryRow kAddressEntryRows[] = {
    {"10.77.0.20", "10.77.0.20", "plain address"},
    {"010.77.0.20", "10.77.0.20", "a leading zero is dropped"},
    {" 10.77.0.20 ", "10.77.0.20", "blanks around the whole text"},
    {"10.77.0.0.6", nullptr, "a fifth part"},
    {"1 0.77.0.20", nullptr, "a blank inside a part"},
    {"10.77.0.1e2", nullptr, "an exponent"},
    {"10.77.0.&HA", nullptr, "a hexadecimal prefix"},
    {"10.77.0.20x", nullptr, "a letter after the last part"},
    {"255.255.25 5.0", nullptr, "a blank inside the third part"},
    {"10.77.0.256", nullptr, "a part above 255"},
    {"10.77.0.0020", nullptr, "four digits in a part"},
    {"+10.77.0.20", nullptr, "a sign"},
    {"10.77..20", nullptr, "an empty part"},
    {"10.77.0", nullptr, "three parts"},
};

// The rows of a subnet mask box; the record holds 255.255.0.0 before each row.
inline constexpr AddressEntryRow kMaskEntryRows[] = {
    {"255.255.255.0", "255.255.255.0", "plain mask"},
    {" 255.255.255.0 ", "255.255.255.0", "blanks around the whole text"},
    {"255.255.255.000", "255.255.255.0", "a part written with zeros"},
    {"255.255.25 5.0", nullptr, "a blank inside a part"},
    {"255.255.255.0.0", nullptr, "a fifth part"},
    {"255.255.255.0x", nullptr, "a letter after the last part"},
};

// What a record holds before a row, differing from every accepted row's result.
inline constexpr const char* kAddressBeforeRow = "10.77.0.99";
inline constexpr const char* kMaskBeforeRow = "255.255.0.0";

// The row's text and reason, for SCOPED_TRACE.
inline std::string RowTrace(const AddressEntryRow& row)
{
    return std::string("\"") + row.text + "\": " + row.why;
}

// Types `text` over a box's whole text, key by key, as the operator does.
inline void TypeOver(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

}  // namespace vl::test
