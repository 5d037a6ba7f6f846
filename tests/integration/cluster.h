#pragma once
// N client runtimes and one room service, ticked together. On loopback the whole cluster runs on one virtual
// clock; on UDP the service listens on 127.0.0.1 in this process and time is real.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net_components.h"
#include "platform/engine/engine.h"
#include "platform/net/embedded_service.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"

namespace kora::test {

class Cluster {
  public:
    struct Options {
        bool udp = false;
        std::string server;  // "host:port" of a running kora-server (udp); empty: a service in this process
        net::LinkConditions link;  // loopback only
        float dt = 1.0f / 60.0f;
        // Real time a frame lasts on UDP; scenarios written for a virtual clock count frames, and over a real
        // server a loaded machine needs the frames long enough for a round trip.
        double udpFrameSeconds = 0.001;
        net::ServiceOptions service;
    };
    explicit Cluster(int clients, Options options);
    explicit Cluster(int clients) : Cluster(clients, Options{}) {}
    ~Cluster();

    int size() const { return static_cast<int>(runtimes_.size()); }
    Runtime& runtime(int i) { return *runtimes_[i]; }
    net::NetworkClient& client(int i) { return *clients_[i]; }
    NetRecorder& recorder(int i) { return *recorders_[i].get(); }
    // Null when the service runs in another process.
    net::Service& service() { return *service_; }
    net::LoopbackNetwork* loopback() { return embedded_ ? &embedded_->network() : nullptr; }
    double now() const { return now_; }

    // Runs `fn` with runtime i current.
    template <class F>
    auto With(int i, F&& fn) {
        Runtime::Scope scope(runtime(i));
        return fn(client(i));
    }

    // One frame of every runtime (and the service).
    void Step(int frames = 1);
    // Steps until `done` holds; false after `maxFrames`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);

    // Connects every client and waits until each is ready.
    bool ConnectAll();
    bool Create(int i, const std::string& room, const net::RoomOptions& options = {});
    bool Join(int i, const std::string& room, const std::string& secret = {});
    // Client 0 creates `room`, the others join it.
    bool Gather(const std::string& room, const net::RoomOptions& options = {});
    // Loads the test scene in runtime i.
    void LoadArena(int i);
    // A component of runtime i's object with that view id, or null.
    template <class T>
    T* ViewComponent(int i, int viewId) {
        net::NetView* view = client(i).FindView(viewId);
        return view ? view->gameObject().GetComponent<T>() : nullptr;
    }
    // Lines of runtime i's log containing `text`.
    size_t LogCount(int i, const std::string& text);

  private:
    Options options_;
    double now_ = 0.0;
    std::shared_ptr<net::EmbeddedService> embedded_;
    std::unique_ptr<net::ServerTransport> udpTransport_;
    std::unique_ptr<net::Service> udpService_;
    net::Service* service_ = nullptr;
    std::string server_;
    std::vector<std::unique_ptr<Runtime>> runtimes_;
    std::vector<net::NetworkClient*> clients_;
    std::vector<Ref<NetRecorder>> recorders_;
};

}  // namespace kora::test
