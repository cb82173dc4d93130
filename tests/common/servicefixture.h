#pragma once

#include "core/api.h"
#include "core/appcontext.h"
#include "testdatabase.h"

#include <memory>

// A fresh database with the data service registered in the application context, as the
// program has it when the tab view is built.
struct ServiceFixture
{
    TestDatabase db;
    std::unique_ptr<API> api = std::make_unique<API>();

    ServiceFixture()
    {
        AppContext::instance()->api = api.get();
        reloadDivisions();
    }
    ~ServiceFixture() { AppContext::instance()->api = nullptr; }
    ServiceFixture(const ServiceFixture &) = delete;
    ServiceFixture &operator=(const ServiceFixture &) = delete;

    // The division lookups are cached per process; every test has its own database.
    static void reloadDivisions()
    {
        AppContext *app = AppContext::instance();
        app->divizions(true);
        app->divizionsById(true);
        app->divizionNames(true);
        app->divizionShortNames(true);
    }
};
