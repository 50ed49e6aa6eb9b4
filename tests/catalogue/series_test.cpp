// Series records, fastener tables and the lookups of the global state.
#include <gtest/gtest.h>

#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "catalogue/kaz_series.h"

namespace {

// Every type code below kTypeCount must build a record with the same defaults. Codes outside that
// range, such as 4 and -1, give null.
TEST(SeriesRecord, ConstructorValues) {
    for (int type = 0; type < kTypeCount; ++type) {
        std::unique_ptr<LCKazSeries> r = CreateSeries(type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->typeCode, type);
        EXPECT_EQ(r->hubStyle, kStyleC);
        EXPECT_EQ(r->boreLeft, 3.0);
        EXPECT_EQ(r->boreRight, 3.0);
        EXPECT_EQ(r->drawFromRight, 0);
        // Only the sum is checked, as a quick test that these six start at zero.
        EXPECT_EQ(r->dim35 + r->dim36 + r->dim44 + r->dim45 + r->clampBoltSize2 + r->dim47, 0.0);
        EXPECT_EQ(r->bolt, nullptr);
        EXPECT_EQ(r->modelSpace, nullptr);
        EXPECT_TRUE(r->entities.empty());
    }
    LCJCSeries jc;
    ASSERT_EQ(jc.jawPoints.size(), 4u);
    for (const AcGePoint2d& p : jc.jawPoints)
        EXPECT_TRUE(p.x == 0 && p.y == 0);
    EXPECT_EQ(CreateSeries(4), nullptr);
    EXPECT_EQ(CreateSeries(-1), nullptr);
}

TEST(SeriesRecord, StoredValuesFollowTheCatalogueOrder) {
    // The stored order differs from the declaration order in two places.
    auto names = [](int type) {
        std::vector<std::string> n;
        for (const SeriesValue& v : SeriesValues(type))
            n.push_back(v.name);
        return n;
    };
    // DC stores 45 values. minBore and maxBore come fourth and fifth, dc33 and dc34 come 31st and
    // 32nd, and dim35 follows them.
    std::vector<std::string> dc = names(kTypeDC);
    ASSERT_EQ(dc.size(), 45u);
    EXPECT_EQ(dc[3], "minBore");
    EXPECT_EQ(dc[4], "maxBore");
    EXPECT_EQ(dc[21], "dc24");
    EXPECT_EQ(dc[30], "dc33");
    EXPECT_EQ(dc[31], "dc34");
    EXPECT_EQ(dc[32], "dim35");
    EXPECT_EQ(dc[43], "clampBoltSize2");
    EXPECT_EQ(names(kTypeHC).size(), 23u);
    EXPECT_EQ(names(kTypeJC).back(), "jcCount");
    EXPECT_EQ(names(kTypeOC).back(), "oc30");

    LCDCSeries r;
    std::span<const SeriesValue> values = SeriesValues(kTypeDC);
    // Setting i+1 in stored order makes each field read back its 1-based position. hubStyle is 1,
    // minBore 4, dc28 26, dc34 32 and dim47, the last, 45.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].set(r, static_cast<double>(i + 1));
    EXPECT_EQ(r.hubStyle, 1);
    EXPECT_EQ(r.minBore, 4);
    EXPECT_EQ(r.maxBore, 5);
    EXPECT_EQ(r.dc34, 32);
    EXPECT_EQ(r.dc28, 26);
    EXPECT_EQ(r.dim47, 45);
}

TEST(SeriesRecord, PrepareDrawParamsDerivesRadiiBoreLengthAndAngle) {
    ZTKazGlobal g;
    // The fastener tables are filled first, because the JC part of PrepareDrawParams looks its
    // rows up in them.
    FillFastenerTables(g);
    struct Case {
        double d;
        double corner;
        double boreExtra;
    } cases[] = {{16, 0.23, 0.1}, {20, 0.3, 0.1}, {25, 0.3, 0.5}, {32, 0.3, 0.5},
                 {40, 0.3, 1.0},  {42, 1.0, 1.0}, {48, 1.0, 0.0}, {68, 1.0, 0.0}};
    for (const Case& c : cases) {
        LCHCSeries r;
        r.outerDiameter = c.d;
        r.dim08 = 10.0;
        r.PrepareDrawParams(g);
        EXPECT_DOUBLE_EQ(r.cornerRadius, c.corner) << c.d;
        EXPECT_DOUBLE_EQ(r.dim08Plus, 10.0 + c.boreExtra) << c.d;
        EXPECT_EQ(r.screwAngle, 120.0);
    }
    LCOCSeries oc;
    oc.PrepareDrawParams(g);
    EXPECT_EQ(oc.screwAngle, 90.0);

    LCJCSeries jc;
    jc.clampBoltSize = 3.0;
    jc.setScrewSize = 3.0;
    // Size 3 finds the bolt, boring and tap rows, for example a tap pitch of 0.5.
    jc.PrepareDrawParams(g);
    ASSERT_TRUE(jc.bolt && jc.boring && jc.tap);
    EXPECT_EQ(jc.tap->pitch, 0.5);
    EXPECT_EQ(jc.boring->counterboreDiameter, 6.0);
    jc.clampBoltSize = 0.0;
    // A second call with size 0 finds no rows and resets all three pointers to null, so earlier
    // results do not linger.
    jc.PrepareDrawParams(g);
    EXPECT_EQ(jc.bolt, nullptr);
    EXPECT_EQ(jc.boring, nullptr);
}

// Each of the three lists has six rows, and the rows at the same index share one size in rising
// order.
TEST(FastenerTables, SixRowsInSizeOrderFoundOnlyByExactSize) {
    ZTKazGlobal g;
    FillFastenerTables(g);
    ASSERT_EQ(g.boltList.size(), 6u);
    ASSERT_EQ(g.boringList.size(), 6u);
    ASSERT_EQ(g.tapList.size(), 6u);
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_LT(g.boltList[i - 1]->size, g.boltList[i]->size);
        EXPECT_EQ(g.boltList[i]->size, g.boringList[i]->size);
        EXPECT_EQ(g.boltList[i]->size, g.tapList[i]->size);
    }
    EXPECT_EQ(g.FindBolt(2.6), g.boltList[0].get());
    EXPECT_EQ(g.FindBolt(8.0)->bodyDiameter, 7.78);
    EXPECT_EQ(g.FindBoring(5.0)->holeDiameter, 5.5);
    // Lookups compare sizes exactly, so 2.6000001 misses even though 2.6 is found.
    for (double missing : {2.5, 10.0, 0.0, 2.6000001}) {
        EXPECT_EQ(g.FindBolt(missing), nullptr) << missing;
        EXPECT_EQ(g.FindBoring(missing), nullptr) << missing;
        EXPECT_EQ(g.FindTap(missing), nullptr) << missing;
    }
}

TEST(GlobalState, FreshObjectAndLookups) {
    ZTKazGlobal g;
    EXPECT_EQ(g.options, 949);
    EXPECT_EQ(g.drawAngle, 0.0);
    EXPECT_EQ(g.baseAtRight, 0);
    EXPECT_EQ(g.viewSelection, 0);
    EXPECT_EQ(g.currentSeries, nullptr);
    EXPECT_EQ(g.GetGroupDescription(), "");

    // Appends an owned record and returns a raw pointer to it, valid as long as seriesList keeps
    // the record.
    auto add = [&](int type, int style, double d) {
        g.seriesList.push_back(CreateSeries(type));
        g.seriesList.back()->hubStyle = style;
        g.seriesList.back()->outerDiameter = d;
        return g.seriesList.back().get();
    };
    LCKazSeries* jc = add(kTypeJC, kStyleC, 30);
    LCKazSeries* first = add(kTypeHC, kStyleC, 16);
    add(kTypeHC, kStyleC, 16);
    // Of two identical HC 16 records, the first is returned. The diameter must match exactly.
    EXPECT_EQ(g.FindSeries(kTypeHC, kStyleC, 16.0), first);
    EXPECT_EQ(g.FindSeries(kTypeHC, kStyleC, 16.0000001), nullptr);
    EXPECT_EQ(g.FindSeries(kTypeHC, kStyleS, 16.0), nullptr);
    // The JC record at the front is skipped because only the type is matched.
    EXPECT_EQ(g.FindFirstOfType(kTypeHC), first);
    EXPECT_EQ(g.FindFirstOfType(kTypeOC), nullptr);

    jc->boreLeft = 8;
    jc->boreRight = 10;
    g.currentSeries = jc;
    // The code is built as type, diameter, style, left bore, "-", right bore, with each number
    // written without trailing zeros. For example, 32.5, 6.35 and 9.525 appear as written.
    EXPECT_EQ(jc->GetSpecCode(), "JC30C8-10");
    // The text is the type's label, two spaces, then the current record's spec code. It is empty
    // when no record is current, as checked above.
    EXPECT_EQ(g.GetGroupDescription(), "Jaw-Coupling  JC30C8-10");
    EXPECT_EQ(FormatSpecCode(kTypeDC, kStyleSB, 32.5, 6.35, 9.525), "DC32.5SB6.35-9.525");

    g.drawAngle = 12.5;
    EXPECT_EQ(g.GetDrawAngleText(), "12.5");
}

TEST(GlobalState, LayerSetterReplacesOneRoleAndIgnoresOtherIndices) {
    ZTKazGlobal g;
    LayerSetting s{"라벨", "OUTLINE", 5, "DASHED"};
    g.SetLayerSetting(kLayerHidden, s);
    EXPECT_EQ(g.layerSettings[kLayerHidden], s);
    auto before = g.layerSettings;
    // Indices outside the five roles, such as 5 and -1, change nothing.
    g.SetLayerSetting(5, {"x", "y", 1, "z"});
    g.SetLayerSetting(-1, {"x", "y", 1, "z"});
    EXPECT_EQ(g.layerSettings, before);
}

// The factory labels keep their inner spaces exactly. LayerRoleWord gives null past the last role.
TEST(LayerRoles, FactoryDefaultsKeepTheirInnerBlanks) {
    struct Case {
        int role;
        const char* word;
        LayerSetting expected;
    } cases[] = {
        {kLayerBody, "BODY", {"실    선", "0", 7, "CONTINUOUS"}},
        {kLayerThin, "THIN", {"가는실선", "THIN", 3, "CONTINUOUS"}},
        {kLayerCenter, "CENTER", {"중 심 선", "CENTER", 1, "CENTER"}},
        {kLayerHidden, "HIDDEN", {"은    선", "HIDDEN", 2, "HIDDEN"}},
        {kLayerPhantom, "PHANTOM", {"이점쇄선", "PHANTOM", 6, "PHANTOM"}},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LayerRoleWord(c.role), c.word);
        EXPECT_EQ(FactoryLayerSetting(c.role), c.expected) << c.word;
    }
    EXPECT_EQ(LayerRoleWord(5), nullptr);
}

}  // namespace
