/*
 * Simulates particle bursts and records trail points, leaving both readable through accessors.
 * Awake seeds an effect's random sequence, Play appends particles drawn from it, and Update ages,
 * moves and removes them. A trail instead samples its object's position in LateUpdate and drops
 * points by age.
 */
#include "engine/render/ParticleEffect.hpp"

#include "engine/core/Time.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<ParticleEffect*> g_effects;
std::vector<TrailRenderer*> g_trails;
std::uint32_t g_nextSeed = 0x9E3779B9u;

template <class T>
void Register(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
} // namespace

const std::vector<ParticleEffect*>& ParticleEffect::all() { return g_effects; }

float ParticleEffect::NextRandom() {
    // xorshift32: the effect's own sequence.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::Awake() {
    g_nextSeed = g_nextSeed * 1664525u + 1013904223u;
    // The low bit is forced on because xorshift never leaves zero. Advancing the shared seed first
    // gives each effect a different sequence.
    seed_ = g_nextSeed | 1u;
    if (playOnAwake) Play();
}

void ParticleEffect::Play() {
    // Covers a Play() that comes before Awake has seeded the effect.
    if (seed_ == 0) seed_ = 0x2545F491u;
    const Transform* t = transform();
    const Vector3 origin = t->position();
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    for (int i = 0; i < burstCount; ++i) {
        const float azimuth = NextRandom() * 6.2831853f;
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone
        // instead of crowding its axis. With a 90 degree spread, a draw of 0.5 gives cosine 0.5, a
        // tilt of 60 degrees.
        const float tilt = std::acos(1.0f - NextRandom() * (1.0f - std::cos(spread)));
        const Vector3 local(std::sin(tilt) * std::cos(azimuth), std::cos(tilt), std::sin(tilt) * std::sin(azimuth));
        Particle p;
        p.position = origin;
        p.velocity = t->rotation() * local * startSpeed * (0.5f + NextRandom());
        // 70% to 130% of the set lifetime, so a burst does not vanish all at once; 1.2 s becomes
        // 0.84 to 1.56 s.
        p.lifetimeSec = lifetimeSec * (0.7f + 0.6f * NextRandom());
        p.size = size * (0.6f + 0.8f * NextRandom());
        p.color = colors.empty() ? Color(1.0f)
                                 : colors[std::min(colors.size() - 1, static_cast<std::size_t>(NextRandom() * static_cast<float>(colors.size())))];
        particles_.push_back(p);
    }
}

void ParticleEffect::Stop() { particles_.clear(); }

float ParticleEffect::FadeAlpha(const Particle& p) {
    // A lifetime of zero counts as fully aged, avoiding the division and giving alpha 0. At three
    // quarters of its life a particle has alpha 0.5.
    const float f = p.lifetimeSec > 0.0f ? p.ageSec / p.lifetimeSec : 1.0f;
    return f < 0.5f ? 1.0f : std::clamp(2.0f * (1.0f - f), 0.0f, 1.0f);
}

void ParticleEffect::Update() {
    const float dt = Time::deltaTime();
    for (Particle& p : particles_) {
        p.ageSec += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.ageSec >= p.lifetimeSec; });
}

void ParticleEffect::OnEnable() { Register(g_effects, this); }
void ParticleEffect::OnDisable() { std::erase(g_effects, this); }

const std::vector<TrailRenderer*>& TrailRenderer::all() { return g_trails; }

void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    // Runs before the emitting check, so an existing ribbon still dies away after emission stops.
    std::erase_if(points_, [&](const Point& p) { return now - p.bornSec >= timeSec; });
    if (!emitting) return;
    const Vector3 here = transform()->position();
    // Points closer than 1 cm to the newest are skipped, so a resting object does not add one per
    // frame.
    if (points_.empty() || glm::distance(points_.back().position, here) > 0.01f) points_.push_back({here, now});
}

void TrailRenderer::OnEnable() { Register(g_trails, this); }
void TrailRenderer::OnDisable() {
    std::erase(g_trails, this);
    // Otherwise re-enabling elsewhere could join the old points to the new place.
    points_.clear();
}

} // namespace engine
