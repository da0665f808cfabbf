/*
 * Gives records tests helpers over the component's global flash images. Each test starts and ends
 * with zeroed images, locked and with nothing changed, and it reads or writes bytes through
 * vl::ImageByte by image, page and byte offset.
 */
#pragma once

#include <vl_link/FlashImages.h>

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <vector>

// Every records test starts from the state the component loads with: zeroed images, locked,
// nothing changed.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        vl::ClearVLImages();
        vl::blnUnlocked = false;
        vl::blnParameterChanged = false;
    }

    static void Put(qint32 which, qint32 page, qint32 byte, std::initializer_list<int> bytes)
    {
        // Writes the listed values to consecutive bytes from byte on, each cut to eight bits, so
        // Put(w, 0, 10, {1, 2}) sets bytes 10 and 11.
        for (int value : bytes)
            *vl::ImageByte(which, page, byte++) = static_cast<quint8>(value);
    }

    static std::vector<int> Bytes(qint32 which, qint32 page, qint32 byte, qint32 count)
    {
        std::vector<int> out;
        for (qint32 k = 0; k < count; ++k)
            out.push_back(*vl::ImageByte(which, page, byte + k));
        return out;
    }

    static std::vector<int> Repeat(int value, qint32 count) { return std::vector<int>(static_cast<std::size_t>(count), value); }

    static void Fill(qint32 which, qint32 page, qint32 byte, qint32 count, int value)
    {
        for (qint32 k = 0; k < count; ++k)
            *vl::ImageByte(which, page, byte + k) = static_cast<quint8>(value);
    }

    // Sets every byte of all three images to 0xFF.
    static void EraseAll()
    {
        for (qint32 which : {vl::Which_Boot, vl::Which_Par1, vl::Which_Par2})
            for (vl::ImagePage& page : vl::ImageByWhich(which))
                page.fill(0xFF);
    }

    struct Snapshot {
        vl::BootImage boot;
        vl::ParImage par1;
        vl::ParImage par2;
        bool operator==(const Snapshot&) const = default;
    };
    // Copies all three images, so comparing two snapshots shows whether an action changed any
    // byte.
    static Snapshot Images() { return {vl::bytBootImage, vl::bytPar1Image, vl::bytPar2Image}; }

    static QString Chars(int count, char first = 'a')
    {
        QString text;
        // Letters cycle through 26 values from first, so Chars(28) gives the whole alphabet
        // followed by "ab".
        for (int k = 0; k < count; ++k)
            text += QChar(first + k % 26);
        return text;
    }
};
