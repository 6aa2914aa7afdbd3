// Shared pieces of the network tests: a project store in a folder of its own, project options with a fixed
// air density, sections built from a short description, and readers of the stored results.
#pragma once
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networklog.h"
#include "calc/Networktree.h"
#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Airdensity.h"
#include "project/Hydraulic.h"
#include "project/Itemstestsupport.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Project options whose air density needs no device database.
class FixedRhoOptions : public TProjektOptions {
public:
    explicit FixedRhoOptions(double rho = 1.2) : TProjektOptions(false), rho(rho) {}
    double AirDensity(double) const override { return rho; }
    double rho;
};

// One section to store: its name, its two end names and its element.
struct SectionData {
    QString name;
    QString end0, end1;
    THydraulic element;
    int32_t group = 0;
    QString comment{};  // given a default, so that cases may leave it out
    float level1 = 0, level2 = 0;
};

// Element builders; the temperature symbol is a number, which the options read as it stands.
inline THydraulic Element(int16_t type) {
    THydraulic h;
    h.Type = type;
    h.TemperatureSymbol = QStringLiteral("20");
    h.Temperature = 20;
    return h;
}
// A fan or other element with the polynomial c0 + c1 V (Pa over m³/h).
inline THydraulic Linear(float c0, float c1, int16_t type = THydraulic::Fan) {
    THydraulic h = Element(type);
    h.c[0] = c0;
    h.c[1] = c1;
    return h;
}
// A window or door opening with gap coefficient a12 (m³/h per m at 1 Pa) and gap length l (m).
inline THydraulic Opening(float a12, float l) {
    THydraulic h = Element(THydraulic::Opening);
    h.a12 = a12;
    h.l = l;
    return h;
}
// A chimney or shaft of height h (m) without duct pieces.
inline THydraulic Chimney(float height) {
    THydraulic h = Element(THydraulic::Chimney);
    h.h = height;
    return h;
}

inline void SetNetworkTexts(TVQLanguages& lang) {
    const std::pair<const char*, const char*> texts[] = {
        {"IDS_VERSIONERR", "version %d"},
        {"IDS_DATAREADERROR", "read error"},
        {"IDS_WRONGVALUE", "wrong value: "},
        {"IDS_SSCREATE", "Create "},
        {"IDS_SSMODIFY", "Modify "},
        {"IDS_CALCRESIDUAL", "residual %1 Pa"},
        {"IDS_CALCLOGERROR", "no log %1"},
        {"IDS_PATHMACROID", "$P"},
        {"IDS_PARTPATHMACROID", "$R"},
        {"IDS_ITEMNAMEMACROID", "$N"},
        {"IDS_ROOMMACROID", "$H"},
        {"IDS_STANDARDTEMPERATURESYMBOL+0", "tk"},
    };
    for (const auto& [k, v] : texts) lang.SetTextForTest(QString::fromLatin1(k), QString::fromUtf8(v));
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetNetworkTexts(lang);
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p.kvo"), true, &WriteItemTestRecords);
        previousOptions = CurrentProjektOptions;
        CurrentProjektOptions = &options;
        previousStore = OpenProjectStore();
        SetOpenProjectStore(store.get());
        TGlobalMessages::Instance().Clear();
        SetConvertPointNames(false);
    }
    void TearDown() override {
        network.reset();
        TNetworkGraf::ClearGrafDBItems();
        TGlobalMessages::Instance().Clear();
        SetOpenProjectStore(previousStore);
        CurrentProjektOptions = previousOptions;
        SetDebugFlagLookup({});
        SetConvertPointNames(false);
    }

    // Stores a section as a new entry of its group.
    void Add(const SectionData& data) {
        TNormalSection section;
        section.SetName(data.name);
        section.Hydraulic = data.element;
        section.Hydraulic.Points[0].SetName(data.end0);
        section.Hydraulic.Points[1].SetName(data.end1);
        section.Comment = data.comment;
        section.LevelHeight1 = data.level1;
        section.LevelHeight2 = data.level2;
        const int32_t id = store->CreateTableItem(TNormalSection::ItemKind, data.group, data.name);
        section.SetNameAndId(data.name, id);
        section.SetGroup(QString(), data.group);
        ASSERT_TRUE(section.SaveToProject(*store));
    }
    void Add(const QString& name, const QString& end0, const QString& end1, const THydraulic& element) {
        SectionData data;
        data.name = name;
        data.end0 = end0;
        data.end1 = end1;
        data.element = element;
        Add(data);
    }
    // The stored section of that name (root group unless given).
    TNormalSection Stored(const QString& name, int32_t group = 0) {
        TNormalSection section;
        EXPECT_TRUE(store->FindTable(TNormalSection::ItemKind, group, name)) << name.toStdString();
        section.SetNameAndId(store->CurrentName(), store->CurrentId());
        EXPECT_TRUE(section.LoadFromProject(*store));
        return section;
    }
    TNetwork& Net(const QString& root = QStringLiteral("R"), float pressure = 0) {
        network = std::make_unique<TNetwork>();
        network->ConnectionPoints[0].SetName(root);
        network->PressureOrigin1 = pressure;
        network->SetProject(store.get(), &options);
        return *network;
    }
    // Check, calculate and store, as the calculate command does.
    bool Run(TNetwork& net) {
        if (!net.Check()) return false;
        net.Calculate();
        net.StoreResults();
        return true;
    }
    const TNetworkTree& Tree() const { return *network->Graf.Trees[0]; }
    float PressureOf(const QString& key) const {
        const int i = Tree().FindPoint(key);
        EXPECT_GE(i, 0) << key.toStdString();
        return i >= 0 ? Tree().Points[i].ShownPressure : 0.0f;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& item : TGlobalMessages::Instance().Items) codes.push_back(item.Code);
        return codes;
    }
    QStringList NamesOfCode(int code) const {
        QStringList names;
        for (const auto& item : TGlobalMessages::Instance().Items)
            if (item.Code == code) names << item.Name;
        return names;
    }

    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
    FixedRhoOptions options;
    TProjektOptions* previousOptions = nullptr;
    TDataModuleForm* previousStore = nullptr;
    std::unique_ptr<TDataModuleForm> store;
    std::unique_ptr<TNetwork> network;
};
