#pragma once
// The independent finite-element solve's converged figures, as bench/peer
// stores them in tests/data/peer/CASE.json (the tests read them and never
// run the peer), and the comparison every peer test makes of one figure.

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

struct PeerFigure {
    double value = 0.0;
    double relativeUncertainty = 0.0;
};

inline nlohmann::json PeerDocument(const std::string& name)
{
    const std::string path = std::string(QUORVANE_PEER_DATA_DIR) + "/" + name + ".json";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in, nullptr, false);
}

inline PeerFigure Peer(const nlohmann::json& document, const char* key)
{
    const auto& limit = document.at("limit").at(key);
    return { limit.at("value").get<double>(), limit.at("relative_uncertainty").get<double>() };
}

// One of our figures beside the peer's.
struct Compared {
    const char* name;
    const char* peerKey;
    double ours;
    double oursRelative; // its ±
};

// Ours within `tolerance` of the peer, and our ± covering the difference
// less what the peer itself may be off.
inline void ExpectAgreesWithPeer(const Compared& row, const PeerFigure& peer, double tolerance)
{
    const double difference = row.ours / peer.value - 1.0;
    EXPECT_LT(std::abs(difference), tolerance)
        << row.name << ": " << row.ours << " fF against the peer's " << peer.value;
    EXPECT_LE(std::abs(difference) - peer.relativeUncertainty, row.oursRelative)
        << row.name << ": " << row.ours << " fF ± " << 100 * row.oursRelative
        << " % against the peer's " << peer.value << " fF ± " << 100 * peer.relativeUncertainty
        << " %";
}
