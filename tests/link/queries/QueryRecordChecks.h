/*
 * Turns each query record into one pipe-separated line so that gtest string comparisons show which
 * field differs. IsEmptyRecord builds on those lines, and the PrintTo overloads make failure
 * output readable. A list overload maps a vector of records to one line per item, in the vector's
 * order.
 */
#pragma once

#include <vl_link/QueryRecords.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <ostream>

namespace vl::test {

// One line per record, every field in order, so a mismatch shows which field differs.
inline QString Describe(const Status& s)
{
    // The two-string arg fills %1 and %2 in a single call; each later arg takes the lowest
    // placeholder still unfilled.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(s.Network_Name, s.Ap_Name)
        .arg(s.RSSI)
        .arg(s.Channel_ID)
        .arg(s.Vendor)
        .arg(s.Network_Type);
}

inline QString Describe(const IP_Settings& s)
{
    return QStringLiteral("%1|%2|%3|%4").arg(s.IP_Address, s.Subnet_Mask, s.Gateway, s.MAC_Address);
}

inline QString Describe(const Link_Test& t)
{
    // After %9 is filled, %10 to %12 are the lowest placeholders left, so the later arg calls fill
    // them in order.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12")
        .arg(t.Station_Name)
        .arg(t.Station_Signal)
        .arg(t.Station_Noise)
        .arg(t.Station_Rate)
        .arg(t.Station_MAC_Address, t.Partner_Name)
        .arg(t.Partner_Signal)
        .arg(t.Partner_Noise)
        .arg(t.Partner_Rate)
        .arg(t.Partner_MAC_Address)
        .arg(t.Network_Type)
        .arg(t.Vendor);
}

// Spells flags as words so that expected lines read "enc true".
inline QString YesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

inline QString Describe(const Network& n)
{
    return QStringLiteral("%1|ch %2|type %3|beacon %4|enc %5|changed %6|sig %7|noise %8")
        .arg(n.Network_Name)
        .arg(n.Channel_ID)
        .arg(n.Network_Type)
        .arg(n.Beacon_Rate)
        .arg(YesNo(n.Encryption_Enabled), YesNo(n.Changed))
        .arg(n.Signal)
        .arg(n.Noise);
}

inline QString Describe(const Peer_Network& p)
{
    return QStringLiteral("%1|sig %2|noise %3|%4|vendor %5")
        .arg(p.Peer_Name)
        .arg(p.Peer_Signal)
        .arg(p.Peer_Noise)
        .arg(p.Peer_MAC_Address)
        .arg(p.Vendor);
}

template <typename Item>
QStringList Describe(const QVector<Item>& items)
{
    QStringList lines;
    for (const Item& item : items)
        lines << Describe(item);
    return lines;
}

// An empty record: all texts empty, all numbers 0.
template <typename Record>
bool IsEmptyRecord(const Record& record)
{
    // A record is empty when it prints the same as a value-initialized one, with empty texts and
    // zero numbers.
    return Describe(record) == Describe(Record{});
}

}  // namespace vl::test

// googletest looks for PrintTo next to the printed type; placing these in Qt's namespace makes
// failures print QString quoted and QStringList joined with " / ".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" / ")).toStdString(); }
QT_END_NAMESPACE
