/*
 * Assembles a drivable car under a root object: the body and its box first, then four wheel
 * children, then the controller. The wheels fill the controller's axles before the tuning is
 * applied, and the engine starts out at the tuning's lowest rpm.
 */
#include "platform/carkit/CarBuilder.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace carkit {

using engine::Vector3;

CarController& CarBuilder::Build(engine::GameObject& root, const CarTuning& tuning) {
    // A root that already has a rigid body keeps it; the setters below bring it to the tuning's
    // values.
    auto& body = root.GetComponent<physics::Rigidbody>() ? *root.GetComponent<physics::Rigidbody>()
                                                          : root.AddComponent<physics::Rigidbody>(tuning.mass);
    body.SetMass(tuning.mass);
    body.SetAngularDrag(tuning.angularDrag);

    engine::GameObject& shell = engine::GameObject::Create("Body", &root.transform());
    shell.SetLayer(root.layer());
    shell.AddComponent<physics::BoxCollider>(tuning.bodyCenter, tuning.bodySize);
    body.SetCenterOfMass(tuning.centerOfMass);

    // The mount sits where the wheel centre is at full compression: at rest the wheel centre is
    // one radius above the ground.
    struct Corner {
        const char* name;
        float x, z;
        const Suspension& suspension;
    };
    const float halfBase = tuning.wheelBase * 0.5f;
    const Corner corners[] = {
        {"Wheel FL", -tuning.frontTrack * 0.5f, halfBase, tuning.frontSuspension},
        {"Wheel FR", tuning.frontTrack * 0.5f, halfBase, tuning.frontSuspension},
        {"Wheel RL", -tuning.rearTrack * 0.5f, -halfBase, tuning.rearSuspension},
        {"Wheel RR", tuning.rearTrack * 0.5f, -halfBase, tuning.rearSuspension},
    };
    // Same order as corners, left before right and front before rear; the axle assignments below
    // depend on it.
    WheelCollider* wheels[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        engine::GameObject& object = engine::GameObject::Create(c.name, &root.transform());
        object.SetLayer(root.layer());
        // With a distance of 0.2, a targetPosition of 0.5 and a radius of 0.34, the drop is 0.1
        // and the mount sits 0.44 above the root's origin.
        const float restDrop = c.suspension.distance * (1.0f - c.suspension.targetPosition);
        object.transform().SetLocalPosition(Vector3{c.x, tuning.wheelRadius + restDrop, c.z});
        wheels[i] = &object.AddComponent<WheelCollider>();
    }

    auto& car = root.AddComponent<CarController>();
    car.frontAxle.left = wheels[0];
    car.frontAxle.right = wheels[1];
    car.rearAxle.left = wheels[2];
    car.rearAxle.right = wheels[3];
    for (WheelCollider* wheel : wheels) wheel->SetSteppedByOwner(true);
    tuning.ApplyTo(car);
    car.carEngine.rpm = tuning.minRPM;
    return car;
}

} // namespace carkit
