// The calculated sample project for the graph view tests: a copy of examples/Minta.kvo opened with its options
// and the starter device database, calculated as the calculate command does it (winter mode).
#pragma once
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networktree.h"
#include "devicedb/Devicedbfixture.h"
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Gives each test a freshly calculated network built from the example files. SetUp goes in order
// of dependence: languages, device database, project copy and options, then the network, which is
// loaded, checked and calculated. Meanwhile the globals for options, project store and device
// store point to objects owned by this fixture, so TearDown has to put the former values back
// before those members are destroyed.
class CalculatedSample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDomDocument document;
        lang.PackedOnlyForInterface = false;
        lang.LoadLanguages(document, SourceDir() + QStringLiteral("/languages/Magyar.xml"));
        lang.SetLanguage(QStringLiteral("Magyar"));
        previousOptions = CurrentProjektOptions;
        previousStore = OpenProjectStore();
        previousDevices = DeviceStore;
        TGlobalMessages::Instance().Clear();
        SetConvertPointNames(false);

        devices = std::make_unique<TDeviceDataModuleForm>(dir.filePath(QStringLiteral("db")), kDeviceDatabaseFileName);
        DeviceStore = devices.get();
        ASSERT_GE(ImportDeviceXml(*devices, ReadWholeFile(SourceDir() + QStringLiteral("/examples/devicedb/Starter.xml"))), 1);
        devices->SaveDatabase();

        ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/Minta.kvo"), dir.filePath(QStringLiteral("Minta.kvo"))));
        // QFile::copy takes over the permissions as well, so a copy from a read-only source tree
        // would not be writable.
        QFile::setPermissions(dir.filePath(QStringLiteral("Minta.kvo")), QFile::ReadOwner | QFile::WriteOwner);
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("Minta.kvo"), false);
        ASSERT_TRUE(store->CheckProjectType());
        options = std::make_unique<TProjektOptions>(false);
        ASSERT_TRUE(options->LoadFromProject(store.get()));
        CurrentProjektOptions = options.get();
        SetOpenProjectStore(store.get());

        network = std::make_unique<TNetwork>();
        ASSERT_TRUE(network->LoadFromProject(store.get()));
        ASSERT_TRUE(network->Check());
        ASSERT_TRUE(network->Calculate());
        ASSERT_NE(network->Graf.Trees[0], nullptr);
    }
    void TearDown() override {
        // The network goes first, while the options and stores it was built with still exist.
        // Googletest also calls TearDown after a failed ASSERT in SetUp, when network may still be
        // null, and reset allows that.
        network.reset();
        TNetworkGraf::ClearGrafDBItems();
        TGlobalMessages::Instance().Clear();
        TDBCacheBase::ClearAll();
        CurrentProjektOptions = previousOptions;
        SetOpenProjectStore(previousStore);
        DeviceStore = previousDevices;
    }
    // SetUp has made sure that Trees[0] is not null; the reference is valid until TearDown drops
    // the network.
    const TNetworkTree& Tree() const { return *network->Graf.Trees[0]; }

    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
    TProjektOptions* previousOptions = nullptr;
    TDataModuleForm* previousStore = nullptr;
    TDeviceDataModuleForm* previousDevices = nullptr;
    // Members are destroyed in reverse order, so options, store and devices go before the
    // temporary directory that holds their files.
    std::unique_ptr<TDeviceDataModuleForm> devices;
    std::unique_ptr<TDataModuleForm> store;
    std::unique_ptr<TProjektOptions> options;
    std::unique_ptr<TNetwork> network;
};
