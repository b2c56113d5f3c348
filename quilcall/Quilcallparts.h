// Quilcallparts: the pieces of the package library behind its entry points
// (Quilcall.h): its settings, web transfers and speech. Private to the library.
#pragma once

#include "QuilBase/Clsxml.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilcall {

struct LibrarySettings {
    std::uint64_t requestKey = 0;
    int connectTimeoutMs = 0;
    int stallTimeoutMs = 0;
    std::string speechProgram; // UTF-8, looked up on PATH when it has no "/"
};

// The compiled-in defaults of the library's own base library, overridden by
// what the settings file holds (Quilcall.h, invariant 5).
LibrarySettings ReadLibrarySettings();

struct WebField {
    std::string name;
    std::string value;
};

// One transfer (Quilcall.h, invariant 3). body receives the response body, or
// the transport's error text on failure.
int RunWebRequest(const std::string& type, const std::string& url,
                  const std::vector<WebField>& fields, const LibrarySettings& settings,
                  std::string& body);

// One voice request (Quilcall.h, invariant 4).
int RunSpeech(const quilbase::clsXML& voice, const LibrarySettings& settings);

// The speaking program's parameters read from the Windows speech markup.
struct SpeechMarkup {
    std::string text;    // without markup
    std::string voice;   // "it", "it+m3", "it+f3"
    int pitch = 50;      // espeak-ng's 0..99
    int amplitude = 100; // espeak-ng's 0..200
};
SpeechMarkup ReadSpeechMarkup(const std::string& markup);

} // namespace quilcall
