#include <vl_link/clsGeneralInformation.h>

#include "records/VariantValue.h"

#include <QLatin1String>

#include <array>

namespace vl {

#define VL_GI_GETTER_Plain(name) return m_##name;
// A stored 0 reads back as kAllChannelsOneToEleven, while the setter stores 0 as given.
#define VL_GI_GETTER_ChannelList(name) return m_##name == 0 ? kAllChannelsOneToEleven : m_##name;
#define VL_GI_DEFINE(shape, type, name)                                                            \
    type clsGeneralInformation::name() const { VL_GI_GETTER_##shape(name) }                        \
    void clsGeneralInformation::set_##name(type value) { m_##name = value; }
VL_GENERAL_INFORMATION_PROPERTIES(VL_GI_DEFINE)
#undef VL_GI_DEFINE

namespace {

// One by-name entry: a name plus two captureless lambdas that convert to and from QVariant.
struct PropertyRow {
    const char* name;
    QVariant (*get)(const clsGeneralInformation&);
    bool (*set)(clsGeneralInformation&, const QVariant&);
};

#define VL_GI_ROW(shape, type, name)                                                               \
    PropertyRow{#name, [](const clsGeneralInformation& o) { return QVariant::fromValue(o.name()); },  \
                [](clsGeneralInformation& o, const QVariant& v) {                                  \
                    type value{};                                                                  \
                    if (!VariantTo(v, value))                                                      \
                        return false;                                                              \
                    o.set_##name(value);                                                           \
                    return true;                                                                   \
                }},
const std::array kRows{VL_GENERAL_INFORMATION_PROPERTIES(VL_GI_ROW)};
#undef VL_GI_ROW

#define VL_GI_NAME(shape, type, name) #name,
// Generated from the same list in the same order, so kNames[i] names kRows[i].
constexpr std::array<const char*, kRows.size()> kNames{VL_GENERAL_INFORMATION_PROPERTIES(VL_GI_NAME)};
#undef VL_GI_NAME

const PropertyRow* FindRow(QAnyStringView name)
{
    // Case-sensitive exact match; the first row with the name wins.
    for (const PropertyRow& row : kRows)
        if (QAnyStringView::compare(name, QLatin1String(row.name)) == 0)
            return &row;
    return nullptr;
}

}  // namespace

std::span<const char* const> clsGeneralInformation::PropertyNames() { return kNames; }

QVariant clsGeneralInformation::Property(QAnyStringView name) const
{
    const PropertyRow* row = FindRow(name);
    return row != nullptr ? row->get(*this) : QVariant();
}

bool clsGeneralInformation::SetProperty(QAnyStringView name, const QVariant& value)
{
    const PropertyRow* row = FindRow(name);
    // An unknown name returns false without attempting any conversion.
    return row != nullptr && row->set(*this, value);
}

}  // namespace vl
