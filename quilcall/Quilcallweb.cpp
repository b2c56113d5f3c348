// Quilcallweb: the library's web transfers over libcurl.
#include "quilcall/Quilcall.h"
#include "quilcall/Quilcallparts.h"
#include "win/Winpath.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace quilcall {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// libcurl may call this several times for one transfer, so each piece is appended. Returning any
// count other than the one received would make libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// A leading '?' in the name marks a field whose value is a file path.
bool IsFileField(const WebField& field) {
    return !field.name.empty() && field.name[0] == '?';
}

std::string Escaped(CURL* handle, const std::string& text) {
    // The result is null when escaping fails, which then reads as empty text. The buffer belongs
    // to libcurl, so it is copied before curl_free.
    char* escaped = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// name=value pairs joined by "&", both URL-encoded; file fields left out.
std::string FormText(CURL* handle, const std::vector<WebField>& fields) {
    std::string text;
    for (const WebField& field : fields) {
        if (IsFileField(field)) continue;
        if (!text.empty()) text += '&';
        text += Escaped(handle, field.name) + "=" + Escaped(handle, field.value);
    }
    return text;
}

} // namespace

int RunWebRequest(const std::string& type, const std::string& url,
                  const std::vector<WebField>& fields, const LibrarySettings& settings,
                  std::string& body) {
    body.clear();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle || url.empty()) {
        body = "richiesta non valida";
        return 1;
    }
    CURL* h = handle.get();
    char error[CURL_ERROR_SIZE] = {};
    // Declared after the handle, so it is freed first. It lives at this level because libcurl
    // still reads the parts during the transfer.
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    std::string address = url;
    // CURLOPT_POSTFIELDS keeps only the pointer, so this text must stay unchanged until
    // curl_easy_perform returns.
    std::string form;

    bool hasFile = false;
    for (const WebField& field : fields)
        hasFile = hasFile || IsFileField(field);
    if (type == "get") {
        // Fields travel as the query; a get never uploads a file.
        const std::string query = FormText(h, fields);
        // An address that already has a query is extended: "?a=1" with field b=2 becomes
        // "?a=1&b=2".
        if (!query.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + query;
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (hasFile) {
        mime.reset(curl_mime_init(h));
        for (const WebField& field : fields) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            if (IsFileField(field)) {
                // The marker is not sent: "?doc" becomes the part "doc".
                curl_mime_name(part, field.name.substr(1).c_str());
                if (curl_mime_filedata(part, OsPath(field.value).c_str()) != CURLE_OK) {
                    body = "file non leggibile: " + field.value;
                    return 1;
                }
            } else {
                curl_mime_name(part, field.name.c_str());
                curl_mime_data(part, field.value.data(), field.value.size());
            }
        }
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else {
        form = FormText(h, fields);
        // With the size given, libcurl does not measure the text itself; an empty form goes out as
        // an empty body.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, form.c_str());
    }
    // Only the method word changes; the body prepared above is kept. Any type but "get" and
    // "patch" goes out as a POST.
    if (type == "patch") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PATCH");

    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which would be a hazard in a process
    // with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    // A stall: less than one byte a second for the whole stall time-out
    // (whole seconds, at least one).
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds up to whole seconds: 1500 ms gives 2, and 0 ms gives 0, which max raises to 1, since
    // 0 would switch the stall check off.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1, (settings.stallTimeoutMs + 999) / 1000)));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        // The reason replaces whatever part of the answer had arrived. libcurl can leave the
        // buffer empty, hence the general text as fallback.
        body = error[0] ? error : curl_easy_strerror(code);
        return 2;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A 404 returns 404 with the server's answer still in body, while 1 means nothing was sent and
    // 2 that the transfer failed.
    return status >= 400 ? static_cast<int>(status) : 0;
}

} // namespace quilcall
