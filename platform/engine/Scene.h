#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: owns its game objects. The objects kept across loads live in a scene of their own.
class Scene {
public:
    Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    // -1 for scenes that are not in the build list (the kept-objects scene, scenes by address).
    int buildIndex() const { return _buildIndex; }
    bool isLoaded() const { return _loaded; }
    int handle() const { return _handle; }
    // Root objects in order.
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string _name;
    int _buildIndex;
    int _handle = 0;
    bool _loaded = false;
    std::vector<std::unique_ptr<GameObject>> _objects; // every object of the scene, in creation order
};

} // namespace engine
