// Loopbackserver: an HTTP server on 127.0.0.1 at a free port, for tests of
// code that makes web requests. Nothing here reaches beyond the loopback.
//
// Paths are served as the test sets them up; every request that arrives is
// recorded (method, path, query, body, form fields and files). A stalled path
// answers nothing until the server goes, so a client's time-out ends it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    struct Part {
        std::string name;
        std::string fileName; // empty for a plain field
        std::string content;
    };
    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> query; // and URL-encoded form fields
        std::string contentType;
        std::string body; // empty for a multipart form (see parts)
        std::vector<Part> parts;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const;
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;

    // Answers every method on path with status and body.
    void Serve(const std::string& path, int status, const std::string& body);
    // Answers 302 with Location: target (a path of this server or an address).
    void Redirect(const std::string& path, const std::string& target);
    // Answers every method on path with what responder makes of the request
    // (called on the server's thread, one request at a time).
    struct Reply {
        int status = 200;
        std::string body;
    };
    void Respond(const std::string& path, std::function<Reply(const Request&)> responder);
    // Answers nothing until the server is destroyed.
    void Stall(const std::string& path);

    std::vector<Request> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A port of 127.0.0.1 that nothing listens on (bound, then closed).
int ClosedLoopbackPort();

} // namespace testsupport
