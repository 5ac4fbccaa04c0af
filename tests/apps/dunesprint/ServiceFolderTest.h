#pragma once
#include "apps/dunesprint-web/WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace dunesprint_testing {

// A fresh folder for the game's store and a web service stand-in keeping its database there; both outlive
// single runs of the game and go at the end of the test.
class ServiceFolderTest : public ::testing::Test {
protected:
    ServiceFolderTest() {
        char pattern[] = "/tmp/ds-game-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
        webservice::StandInOptions options;
        options.databasePath = (dir / "web-service.sqlite").string();
        service = std::make_unique<webservice::WebServiceStandIn>(options);
        const auto started = service->Start();
        EXPECT_TRUE(started.ok) << started.error;
    }
    ~ServiceFolderTest() override {
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string ServiceUrl() const { return "http://127.0.0.1:" + std::to_string(service->Port()); }

    std::filesystem::path dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
};

} // namespace dunesprint_testing
