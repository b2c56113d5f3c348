/*
 * Runs an httplib server on its own thread and answers requests from a table of routes keyed by
 * exact path. Handle, called on the server's side, copies the request, logs it and looks up its
 * route, while the test fills the table and reads the log through the public methods. One mutex
 * guards table and log, so routes can change while the server runs. Destruction frees stalled
 * requests first, then stops the accept loop and joins the thread.
 */
#include "tests/support/Loopbackserver.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards closing, requests and routes; mutable so that the const Requests() can take it.
    mutable std::mutex lock;
    std::condition_variable released;
    bool closing = false;
    std::vector<Request> requests;

    struct Route {
        int status = 200;
        std::string body;
        std::string location;
        bool stall = false;
        // Shared, so that the copy a request takes keeps the responder's state.
        std::shared_ptr<std::function<Reply(const Request&)>> responder;
    };
    std::map<std::string, Route> routes;
    std::mutex responding; // one responder call at a time

    void Handle(const httplib::Request& in, httplib::Response& out) {
        Request seen;
        seen.method = in.method;
        seen.path = in.path;
        for (const auto& [key, value] : in.params)
            seen.query.emplace(key, value);
        seen.contentType = in.get_header_value("Content-Type");
        if (in.is_multipart_form_data()) {
            for (const auto& [key, file] : in.files)
                seen.parts.push_back({file.name, file.filename, file.content});
        } else {
            seen.body = in.body;
        }
        // A copy, so that the answer is built after lock is released: a responder can call Serve
        // or Requests on this server without a deadlock, and a route replaced meanwhile does not
        // change this answer.
        Route route;
        {
            std::unique_lock<std::mutex> guard(lock);
            // Logged before the lookup, so a request that ends in 404 or stalls shows up in
            // Requests() too.
            requests.push_back(seen);
            auto it = routes.find(in.path);
            if (it == routes.end()) {
                out.status = 404;
                out.set_content("not found", "text/plain");
                return;
            }
            route = it->second;
            if (route.stall) {
                // The wait gives up lock while it sleeps, so other requests and the destructor can
                // go on.
                released.wait(guard, [&] { return closing; });
                return;
            }
        }
        if (route.responder) {
            std::lock_guard<std::mutex> one(responding);
            const Reply reply = (*route.responder)(seen);
            route.status = reply.status;
            route.body = reply.body;
        }
        out.status = route.status;
        if (!route.location.empty()) out.set_header("Location", route.location);
        out.set_content(route.body, "application/octet-stream");
    }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& in, httplib::Response& out) {
        impl_->Handle(in, out);
    };
    // The pattern matches any path; Handle then looks it up without its query: /a?x=1 finds the
    // route "/a" and records x = 1 in query.
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Patch(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("loopback server: no port");
    // The socket listens from here on; the thread only accepts.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // Set under lock so that a handler cannot test closing and then fall asleep just after the
        // notification, which would leave join() waiting.
        std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->closing = true;
    }
    impl_->released.notify_all();
    // stop() acts only once the accept loop runs.
    while (!impl_->server.is_running())
        std::this_thread::yield();
    impl_->server.stop();
    impl_->thread.join();
}

int LoopbackServer::Port() const {
    return impl_->port;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

void LoopbackServer::Serve(const std::string& path, int status, const std::string& body) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // Replaces whatever the path had; a request already stalled there stays stalled.
    impl_->routes[path] = Impl::Route{status, body, {}, false, {}};
}

void LoopbackServer::Respond(const std::string& path,
                             std::function<Reply(const Request&)> responder) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    Impl::Route route;
    route.responder = std::make_shared<std::function<Reply(const Request&)>>(std::move(responder));
    impl_->routes[path] = std::move(route);
}

void LoopbackServer::Redirect(const std::string& path, const std::string& target) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->routes[path] = Impl::Route{302, {}, target, false, {}};
}

void LoopbackServer::Stall(const std::string& path) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->routes[path] = Impl::Route{200, {}, {}, true, {}};
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->requests;
}

int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t size = sizeof address;
    int port = 0;
    // Port 0 lets the system pick a free port, which getsockname reads back into address. The
    // result stays 0 when socket, bind or getsockname fails.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

} // namespace testsupport
