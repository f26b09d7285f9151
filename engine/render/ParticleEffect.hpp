#pragma once

#include "engine/core/GameObject.hpp"

#include <cstdint>
#include <vector>

namespace engine {

/// A burst of small glowing squares thrown out from the object's position (the sale's
/// confetti, a box opening). Play() starts a burst; particles fly up and out, fall under
/// `gravity` and fade over their lifetime. Simulated in game time, headless too. Its own
/// random sequence, so playing it never shifts the game's random numbers.
class ParticleEffect : public Component {
public:
    struct Particle {
        Vector3 position{0.0f};
        Vector3 velocity{0.0f};
        float ageSec = 0.0f;
        float lifetimeSec = 1.0f;
        float size = 0.05f;
        Color color{1.0f};
    };

    int burstCount = 40;
    float lifetimeSec = 1.2f;
    float startSpeed = 3.0f;  ///< metres per second, randomised +-50%
    float spreadAngle = 40.0f; ///< degrees around the object's up axis
    float size = 0.06f;        ///< metres
    float gravity = 6.0f;      ///< metres per second squared, downward
    std::vector<Color> colors{{1.0f, 0.85f, 0.2f, 1.0f}, {0.3f, 0.9f, 0.4f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.0f}};
    bool playOnAwake = false;
    FIELDS(burstCount, lifetimeSec, startSpeed, spreadAngle, size, gravity, colors, playOnAwake)

    /// Starts a new burst (adding to any still flying).
    void Play();
    /// Stops and removes every particle.
    void Stop();
    bool isPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Alpha of a particle for its age: 1 until half its life, then down to 0.
    static float FadeAlpha(const Particle& p);

    /// Enabled effects on active objects.
    static const std::vector<ParticleEffect*>& all();

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float NextRandom(); ///< 0..1
    std::vector<Particle> particles_;
    std::uint32_t seed_ = 0;
};

/// A fading ribbon left behind a moving object (products flying to the counter). Points
/// are recorded while `emitting`; each lives `timeSec` seconds.
class TrailRenderer : public Component {
public:
    struct Point {
        Vector3 position{0.0f};
        double bornSec = 0.0;
    };

    bool emitting = true;
    float timeSec = 0.3f;
    float width = 0.05f;
    Color color{1.0f, 1.0f, 1.0f, 0.6f};
    FIELDS(emitting, timeSec, width, color)

    const std::vector<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }

    static const std::vector<TrailRenderer*>& all();

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Point> points_;
};

} // namespace engine
