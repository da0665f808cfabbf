/*
 * Checks the pure rules behind the device list and two helpers beside it. These are the texts each
 * column shows for a device block, the header sort comparison, and the mapping from network type
 * text back to its number. They also include the targets built from an address range or added one
 * by one, and the firmware image list read from a folder. Most tests are case tables: each row
 * changes one thing from a base block or range, compares one result and is named with
 * SCOPED_TRACE. The sort checks go beyond examples and test that the comparison meets what
 * std::stable_sort needs over any mix of texts.
 */
#include "devicelist/BulkTargetList.h"
#include "program/modGeneral.h"
#include "utilities/FirmwareImageList.h"
#include "widgets/DeviceListRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace vl::test {
namespace {

using namespace vl::app;

VL_Block Block()
{
    // Base block every row starts from. Fields not set here keep their defaults, which the rows
    // expect to read as not logged in and password off.
    VL_Block block;
    block.IP = QStringLiteral("10.77.0.11");
    block.MAC = QStringLiteral("02:56:58:00:00:0B");
    block.VL_Name = QStringLiteral("Dock");
    block.Network_Type = 4;
    block.Network_Name = QStringLiteral("Office");
    block.Direction = QStringLiteral("Local");
    block.Firmware = QStringLiteral("3.15");
    block.Serial_Number = QStringLiteral("VX00011");
    return block;
}

TEST(DeviceListRules, RowTextsFollowTheBlock)
{
    struct Case {
        const char* name;
        std::function<void(VL_Block&)> change;
        int column;
        QString expected;
    };
    // Direction shows Wireless only for exactly "Wireless" and Local for anything else. Network
    // types 3, 4 and 6 have names, and 5 shows empty. The network name maps empty to "any" and
    // lower-case "scan" to "Not Specified", and loses a leading character 220 but keeps one
    // elsewhere. Password status 2 shows Enabled.
    const Case cases[] = {
        {"not logged in is Online", [](VL_Block&) {}, kColStatus, "Online"},
        {"logged in is Busy", [](VL_Block& b) { b.Logged_In = 1; }, kColStatus, "Busy"},
        {"Wireless stays Wireless", [](VL_Block& b) { b.Direction = "Wireless"; }, kColDirection, "Wireless"},
        {"other case of wireless is Local", [](VL_Block& b) { b.Direction = "wireless"; }, kColDirection, "Local"},
        {"empty direction is Local", [](VL_Block& b) { b.Direction.clear(); }, kColDirection, "Local"},
        {"type 3", [](VL_Block& b) { b.Network_Type = 3; }, kColNetworkType, "Peer To Peer"},
        {"type 4", [](VL_Block&) {}, kColNetworkType, "Infrastructure"},
        {"type 6", [](VL_Block& b) { b.Network_Type = 6; }, kColNetworkType, "Wireless Bridge"},
        {"type 5 shows nothing", [](VL_Block& b) { b.Network_Type = 5; }, kColNetworkType, ""},
        {"empty network name is any", [](VL_Block& b) { b.Network_Name.clear(); }, kColNetworkName, "any"},
        {"scan is Not Specified", [](VL_Block& b) { b.Network_Name = "scan"; }, kColNetworkName, "Not Specified"},
        {"Scan in capitals stays", [](VL_Block& b) { b.Network_Name = "Scan"; }, kColNetworkName, "Scan"},
        {"leading 220 is dropped", [](VL_Block& b) { b.Network_Name = QChar(220) + QStringLiteral("Lab"); },
         kColNetworkName, "Lab"},
        {"220 elsewhere stays", [](VL_Block& b) { b.Network_Name = QStringLiteral("L") + QChar(220); },
         kColNetworkName, QStringLiteral("L") + QChar(220)},
        {"password on", [](VL_Block& b) { b.Password_status = 2; }, kColPassword, "Enabled"},
        {"password off", [](VL_Block&) {}, kColPassword, "Disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VL_Block block = Block();
        c.change(block);
        const QStringList texts = DeviceRowTexts(block);
        // Every row must hold one text per column before a column index is used.
        ASSERT_EQ(texts.size(), kDeviceListColumns);
        EXPECT_EQ(texts[c.column], c.expected);
    }
    // The address, MAC, name, firmware and serial columns copy the block fields unchanged.
    const QStringList plain = DeviceRowTexts(Block());
    EXPECT_EQ(plain[kColIPAddress], "10.77.0.11");
    EXPECT_EQ(plain[kColMACAddress], "02:56:58:00:00:0B");
    EXPECT_EQ(plain[kColVLName], "Dock");
    EXPECT_EQ(plain[kColFirmware], "3.15");
    EXPECT_EQ(plain[kColSerialNumber], "VX00011");
}

TEST(DeviceListRules, HeaderSortComparesAddressesTypesAndNamesAsNumbers)
{
    QStringList addresses{"10.77.0.9", "10.77.0.11", "9.255.255.255", "10.77.0.100"};
    std::stable_sort(addresses.begin(), addresses.end(),
                     [](const QString& a, const QString& b) { return HeaderSortLess(kColIPAddress, a, b); });
    EXPECT_EQ(addresses, QStringList({"9.255.255.255", "10.77.0.9", "10.77.0.11", "10.77.0.100"}));

    // Numbers before texts; texts in character order.
    QStringList names{"Office", "12", "any", "3", "Lab"};
    // Numbers come first by value, so 3 precedes 12. Texts follow in code-unit order, so
    // lower-case "any" falls after the capitalised names.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return HeaderSortLess(kColNetworkName, a, b); });
    EXPECT_EQ(names, QStringList({"3", "12", "Lab", "Office", "any"}));

    // Other columns compare as case-sensitive text: "10" before "9", capitals first.
    EXPECT_TRUE(HeaderSortLess(kColVLName, "10", "9"));
    EXPECT_TRUE(HeaderSortLess(kColVLName, "Zed", "alpha"));
    // Equal texts are not less, as a strict ordering needs.
    EXPECT_FALSE(HeaderSortLess(kColFirmware, "3.15", "3.15"));
}

// What toDouble reads but is no finite number sorts as text, after the numbers; the order is the
// same whatever order the rows were in.
TEST(DeviceListRules, HeaderSortTakesNaNAndInfinitiesAsText)
{
    struct Case {
        const char* name;
        int column;
        QStringList sorted;
    };
    // In each list, the finite numbers come first by value, then everything else in text order.
    // "+inf", "-inf", "-nan" and "1e999" sort as text among the names. The last two rows show the
    // same in the address and network type columns.
    const Case cases[] = {
        {"NaN among numbers and names", kColNetworkName, {"3", "12", "Lab", "NaN"}},
        {"infinities, -nan and an overflowing exponent", kColNetworkName,
         {"-5", "7", "1e5", "+inf", "-inf", "-nan", "1e999", "inf", "nan"}},
        {"nan and inf in the address column", kColIPAddress, {"10.77.0.9", "10.77.0.11", "inf", "nan"}},
        {"nan in the network type column", kColNetworkType, {"4", "Infrastructure", "nan"}},
    };
    const auto sortedFrom = [](int column, QStringList cells) {
        std::stable_sort(cells.begin(), cells.end(),
                         [column](const QString& a, const QString& b) { return HeaderSortLess(column, a, b); });
        return cells;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sorting from reversed order and from an interleaving of odd then even positions must
        // both give back the expected list, so the result cannot depend on the input order. For
        // five cells the interleaving is positions 1, 3, 0, 2, 4.
        QStringList reversed = c.sorted;
        std::reverse(reversed.begin(), reversed.end());
        QStringList interleaved;  // every other cell first
        for (int start : {1, 0})
            for (int i = start; i < c.sorted.size(); i += 2)
                interleaved << c.sorted[i];
        EXPECT_EQ(sortedFrom(c.column, reversed), c.sorted);
        EXPECT_EQ(sortedFrom(c.column, interleaved), c.sorted);
    }
}

// The header sort's comparison is a strict weak ordering over any cell texts, as std::stable_sort
// needs: never a < a, a < b < c gives a < c, and "neither is less" is transitive too.
TEST(DeviceListRules, HeaderSortIsAStrictWeakOrderingForAnyTexts)
{
    const QStringList texts{
        // numbers, some equal in value
        "0", "-0", "00", "1", "1.0", " 7 ", "12", "3", "-5", "1e5",
        // what toDouble reads as no finite number
        "1e999", "-1e999", "inf", "-inf", "+inf", "Infinity", "nan", "NaN", "-nan",
        // addresses and what only looks like a number
        "10.77.0.9", "10.77.0.11", "255.255.255.255", "1.2.3", "0x10", "1,5",
        // names
        "", " ", "Lab", "lab", "any", "Not Specified", "Peer To Peer"};
    for (const int column : {kColIPAddress, kColNetworkType, kColNetworkName, kColVLName}) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const auto less = [column](const QString& a, const QString& b) { return HeaderSortLess(column, a, b); };
        // Equivalence means neither compares less, and std::stable_sort needs it to be transitive
        // too.
        const auto equivalent = [&less](const QString& a, const QString& b) { return !less(a, b) && !less(b, a); };
        QStringList violations;
        // Every ordered triple is checked: 32 texts give 32768 triples per column, for each of
        // four columns.
        for (const QString& a : texts) {
            if (less(a, a))
                violations << QStringLiteral("'%1' < itself").arg(a);
            for (const QString& b : texts) {
                for (const QString& c : texts) {
                    if (less(a, b) && less(b, c) && !less(a, c))
                        violations << QStringLiteral("'%1' < '%2' < '%3' but not '%1' < '%3'").arg(a, b, c);
                    if (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))
                        violations << QStringLiteral("'%1' ~ '%2' ~ '%3' but not '%1' ~ '%3'").arg(a, b, c);
                }
            }
        }
        // Reports the count and only the first five violations, to keep the message short.
        EXPECT_TRUE(violations.isEmpty()) << violations.size() << " violations, first: "
                                          << violations.mid(0, 5).join("; ").toStdString();
    }
}

TEST(DeviceListRules, NetworkTypeTextMapsBackOnlyForTheThreeTypes)
{
    // Only the three exact names map back; wrong case or empty text gives no value.
    EXPECT_EQ(NetworkTypeFromText("Peer To Peer"), 3);
    EXPECT_EQ(NetworkTypeFromText("Infrastructure"), 4);
    EXPECT_EQ(NetworkTypeFromText("Wireless Bridge"), 6);
    EXPECT_FALSE(NetworkTypeFromText("").has_value());
    EXPECT_FALSE(NetworkTypeFromText("infrastructure").has_value());
}

QStringList Addresses(const BulkTargets& built)
{
    QStringList list;
    // Each target's address, in the order the builder produced them.
    for (const clsBFU& target : built.targets)
        list << target.IPAddress();
    return list;
}

quint32 AddressValue(const QString& text)
{
    const AddressBytes b = IPAddressToBytes(text);
    return (quint32{b[0]} << 24) | (quint32{b[1]} << 16) | (quint32{b[2]} << 8) | b[3];
}

// Each target follows the one before it directly, or with exactly one address ending in .0
// left out between them.
void ExpectUnbrokenRun(const QStringList& list)
{
    for (qsizetype i = 1; i < list.size(); ++i) {
        const quint32 before = AddressValue(list[i - 1]);
        // Unsigned subtraction: a target lower than the one before wraps to a huge step and fails.
        const quint32 step = AddressValue(list[i]) - before;
        const bool skippedZero = step == 2 && ((before + 1) & 0xFF) == 0;
        EXPECT_TRUE(step == 1 || skippedZero) << list[i - 1].toStdString() << " -> " << list[i].toStdString();
    }
}

TEST(BulkTargetList, AddressRangesGiveTheirTargetsOrTheirRefusal)
{
    struct Case {
        const char* name;
        QString start;
        QString stop;
        QString refusal;  // empty: accepted
        int count;
        QString first;
        QString last;
    };
    const Case cases[] = {
        {"crosses a third byte, .0 skipped, .255 kept", "10.1.10.250", "10.1.11.2", "", 8, "10.1.10.250", "10.1.11.2"},
        {"third byte 255 inside one block", "10.1.255.1", "10.1.255.5", "", 5, "10.1.255.1", "10.1.255.5"},
        {"third byte 255 carries into the second byte", "10.1.255.250", "10.2.0.10", "", 16, "10.1.255.250", "10.2.0.10"},
        {"stop with 255 in the third byte is met", "10.1.254.250", "10.1.255.10", "", 16, "10.1.254.250", "10.1.255.10"},
        {"second byte 255 carries into the first byte", "10.255.255.250", "11.0.0.3", "", 9, "10.255.255.250", "11.0.0.3"},
        {"stop written with leading zeros", "10.1.10.1", "10.1.10.010", "", 10, "10.1.10.1", "10.1.10.10"},
        {"start and stop written with leading zeros", "010.001.010.250", "10.1.011.002", "", 8, "10.1.10.250", "10.1.11.2"},
        {"stop greater as a number though not as text", "10.1.10.9", "10.1.10.10", "", 2, "10.1.10.9", "10.1.10.10"},
        {"255 usable addresses accepted", "10.1.10.1", "10.1.10.255", "", 255, "10.1.10.1", "10.1.10.255"},
        {"255 usable addresses with 255 in the third byte", "10.1.255.1", "10.1.255.255", "", 255, "10.1.255.1", "10.1.255.255"},
        {"256 usable addresses refused", "10.1.10.1", "10.1.11.1", kRangeTooLargeText, 0, "", ""},
        {"256 usable addresses across a third byte of 255", "10.1.255.1", "10.2.0.1", kRangeTooLargeText, 0, "", ""},
        {"10.1.255.1 to 10.2.0.10 is 265 addresses", "10.1.255.1", "10.2.0.10", kRangeTooLargeText, 0, "", ""},
        {"10.1.254.250 to 10.2.0.3 walks all of 10.1.255", "10.1.254.250", "10.2.0.3", kRangeTooLargeText, 0, "", ""},
        {"stop below start", "10.2.0.1", "10.1.0.5", kStopNotGreaterText, 0, "", ""},
        {"stop equal to start", "10.1.10.5", "10.1.10.5", kStopNotGreaterText, 0, "", ""},
        {"stop equal to start written with leading zeros", "10.1.10.5", "10.1.10.005", kStopNotGreaterText, 0, "", ""},
        {"across 127/8 with few usable addresses either side", "126.255.255.250", "128.0.0.5", kRangeTooLargeText, 0, "", ""},
        {"across 127/8 from its first address below", "126.255.255.255", "128.0.0.1", kRangeTooLargeText, 0, "", ""},
        {"ends next to 127/8 from below", "126.255.255.250", "126.255.255.255", "", 6, "126.255.255.250", "126.255.255.255"},
        {"starts next to 127/8 from above", "128.0.0.1", "128.0.0.5", "", 5, "128.0.0.1", "128.0.0.5"},
        {"the whole usable space", "0.0.0.1", "223.255.255.255", kRangeTooLargeText, 0, "", ""},
        {"256 addresses, 255 usable", "10.1.10.2", "10.1.11.1", "", 255, "10.1.10.2", "10.1.11.1"},
        {"loopback start", "127.0.0.1", "127.0.0.9", kInvalidStartText, 0, "", ""},
        {"loopback stop", "126.0.0.1", "127.0.0.1", kInvalidStopText, 0, "", ""},
        {"multicast start", "224.0.0.1", "224.0.0.9", kInvalidStartText, 0, "", ""},
        {"start ending in .0", "10.1.10.0", "10.1.10.9", kInvalidStartText, 0, "", ""},
        {"stop ending in .0", "10.1.10.1", "10.1.11.0", kInvalidStopText, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BulkTargets built = BulkTargetsFromRange(c.start, c.stop);
        // The refused flag and the refusal text must agree, and a refused range yields no targets
        // at all.
        EXPECT_EQ(built.refused, !c.refusal.isEmpty());
        EXPECT_EQ(built.refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            const QStringList list = Addresses(built);
            EXPECT_EQ(list.size(), c.count);
            EXPECT_EQ(list.value(0), c.first);
            EXPECT_EQ(list.value(list.size() - 1), c.last);
            ExpectUnbrokenRun(list);
            for (const QString& address : list)
                EXPECT_FALSE(address.endsWith(".0")) << address.toStdString();
            // Targets built from a range carry no MAC address.
            for (const clsBFU& target : built.targets)
                EXPECT_TRUE(target.MACAddress().isEmpty());
        } else {
            EXPECT_TRUE(built.targets.empty());
        }
    }
    EXPECT_EQ(Addresses(BulkTargetsFromRange("10.1.255.253", "10.2.0.2")),
              QStringList({"10.1.255.253", "10.1.255.254", "10.1.255.255", "10.2.0.1", "10.2.0.2"}));
}

TEST(BulkTargetList, OnlyUsableHostAddressesBecomeTargets)
{
    std::vector<clsBFU> targets;
    // A usable address is added with its MAC and reported true. An address ending in .0, a
    // loopback or an empty one returns false and adds nothing.
    EXPECT_TRUE(AddBulkTarget(targets, "10.77.0.11", "02:56:58:00:00:0B"));
    EXPECT_FALSE(AddBulkTarget(targets, "10.77.0.0", "x"));
    EXPECT_FALSE(AddBulkTarget(targets, "127.0.0.1", "x"));
    EXPECT_FALSE(AddBulkTarget(targets, "", "x"));
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].MACAddress(), "02:56:58:00:00:0B");
}

class FirmwareImageListTest : public ::testing::Test {
protected:
    // Creates an empty file of that name in the temporary folder; an ASSERT inside a void helper
    // returns only from the helper, not from the test.
    void Touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

TEST_F(FirmwareImageListTest, ListsMatchingImagesNewestFirstUnderTheirDisplayTexts)
{
    // Expected to be listed: VL_309A, VL_312A, VL_312B with upper-case .MEM, AB_309A, vl_301A and
    // VL_309AB. Expected to be left out: VL_30, the .bin file, VL309A without the underscore,
    // VL_.xyz and the folder.
    for (const char* name : {"VL_309A.mem", "VL_312A.mem", "VL_312B.MEM", "AB_309A.mem", "vl_301A.mem",
                             "VL_30.mem", "VL_309A.bin", "VL309A.mem", "VL_.xyz.mem", "VL_309AB.mem"})
        Touch(QString::fromLatin1(name));
    QDir(dir.path()).mkdir("VL_999A.mem");  // a folder is no image

    // The expected order is descending case-sensitive text order of the names, so lower-case "vl"
    // comes first and "AB" last. Each shows as its prefix, a blank, then the first digit, a dot
    // and the rest.
    EXPECT_EQ(FirmwareImageDisplayTexts(dir.path()),
              QStringList({"vl 3.01A", "VL 3.12B", "VL 3.12A", "VL 3.09AB", "VL 3.09A", "AB 3.09A"}));
    // A missing folder or an empty path gives an empty list rather than a failure.
    EXPECT_TRUE(FirmwareImageDisplayTexts(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(FirmwareImageDisplayTexts(QString()).isEmpty());
}

TEST(FirmwareImageList, DisplayTextMapsBackToItsBaseName)
{
    // The display text must map back to the exact base name, including a letter in place of the
    // first digit and a single character after the underscore.
    for (const char* base : {"VL_309A", "VL_312B", "VL_309AB", "AB_X09A", "VL_3"}) {
        SCOPED_TRACE(base);
        const QString display = FirmwareImageDisplayText(QString::fromLatin1(base));
        EXPECT_EQ(FirmwareImageBaseName(display), QString::fromLatin1(base));
    }
    EXPECT_EQ(FirmwareImageDisplayText("VL_309A"), "VL 3.09A");
}

}  // namespace
}  // namespace vl::test
