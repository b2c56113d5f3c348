// Webscope: the settings of the web requests pointed at a test's own: the
// package library that makes the requests, and the web host (a loopback
// server) when one is given, for the life of the object; the settings as they
// were afterwards.
#pragma once

#include "QuilBase/Basesettings.h"
#include "tests/support/Hangbound.h"

#include <string>

namespace testsupport {

class WebScope {
public:
    // An empty host keeps the host of the settings.
    WebScope(const char* library, const std::string& host)
        : savedPackage_(quilbase::GetPackageSettings()), savedWeb_(quilbase::GetWebSettings()) {
        quilbase::PackageSettings package = savedPackage_;
        package.libraryFileName = library;
        quilbase::SetPackageSettings(package);
        if (host.empty()) return;
        quilbase::WebSettings web = savedWeb_;
        web.host = host.c_str();
        // The loopback server answers; a busy machine may only keep it
        // waiting, so only a hang ends a request before its answer.
        web.connectTimeoutMs = kHangBoundMs;
        web.stallTimeoutMs = kHangBoundMs;
        quilbase::SetWebSettings(web);
    }
    ~WebScope() {
        quilbase::SetPackageSettings(savedPackage_);
        quilbase::SetWebSettings(savedWeb_);
    }
    WebScope(const WebScope&) = delete;
    WebScope& operator=(const WebScope&) = delete;

    // Points the tariff service at url (kept obfuscated, as the settings
    // keep it), with the same bounds on a request.
    void SetTariffService(const std::string& url) {
        quilbase::WebSettings web = savedWeb_;
        web.tariffService = quilbase::clsString(url.c_str()).Obfuscate();
        web.connectTimeoutMs = kHangBoundMs;
        web.stallTimeoutMs = kHangBoundMs;
        quilbase::SetWebSettings(web);
    }

    // The web settings as they were before.
    const quilbase::WebSettings& SavedWeb() const { return savedWeb_; }

private:
    quilbase::PackageSettings savedPackage_;
    quilbase::WebSettings savedWeb_;
};

} // namespace testsupport
