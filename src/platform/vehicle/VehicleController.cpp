// The bus controller: driver input, engine, brakes and steering over the physics module's raycast vehicle, and the wheel models.
#include "platform/vehicle/VehicleController.h"

#include "platform/physics/RaycastVehicle.h"
#include "platform/runtime/Log.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/vehicle/DrivingControls.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {
constexpr double kGravity = 9.81;
// The rear wheels' steering turn, Quat::angleAxis(0, up), worked out once.
const Quat kNoTurnAboutUp = Quat::angleAxis(0, Vec3::up());
constexpr double kAirDensity = 1.2;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The drive force fades to nothing over this much below the maximum speed.
constexpr double kTaper = 1.0;  // m/s
// Below this the bus counts as standing (the brake pedal then reverses).
constexpr double kStanding = 0.5;  // m/s
// A turn of the front wheels within one step that wakes a sleeping bus.
constexpr double kSteerTurn = 1e-3;  // degrees
}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::bind(Binder<VehicleController>& b)
{
    b.field("engineOn", &VehicleController::engineOn)
        .field("engineTorque", &VehicleController::engineTorque)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("gearRatio", &VehicleController::gearRatio)
        .field("reverseSpeed", &VehicleController::reverseSpeed)
        .field("brakeForce", &VehicleController::brakeForce)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("airDragArea", &VehicleController::airDragArea)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("frontWheels", &VehicleController::frontWheels)
        .field("rearWheels", &VehicleController::rearWheels)
        .field("frontAxle", &VehicleController::frontAxle)
        .field("rearAxle", &VehicleController::rearAxle)
        .field("trackWidth", &VehicleController::trackWidth)
        .field("axleHeight", &VehicleController::axleHeight)
        .field("wheelRadius", &VehicleController::wheelRadius)
        .field("suspensionTravel", &VehicleController::suspensionTravel)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("suspensionDamping", &VehicleController::suspensionDamping)
        .field("suspensionCompression", &VehicleController::suspensionCompression)
        .field("tyreGrip", &VehicleController::tyreGrip)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("controls", &VehicleController::controls)
        .field("steeringWheel", &VehicleController::steeringWheel)
        .field("steeringRatio", &VehicleController::steeringRatio)
        .field("steeringLock", &VehicleController::steeringLock)
        .field("driverEyes", &VehicleController::driverEyes);
    b.op("StartEngine", &VehicleController::startEngine).op("StopEngine", &VehicleController::stopEngine);
}

Rigidbody* VehicleController::body() const
{
    if (rb_ == nullptr) rb_ = gameObject().getComponent<Rigidbody>();
    return rb_;
}

Rigidbody& VehicleController::rigidbody() const
{
    Rigidbody* rb = body();
    if (rb == nullptr) throw MissingReference("'" + gameObject().path() + "' has a VehicleController but no Rigidbody");
    return *rb;
}

void VehicleController::onEnable()
{
    if (auto* physics = PhysicsWorld::of(world())) physics->attach(*this, *this);
}

void VehicleController::onDisable()
{
    if (auto* physics = PhysicsWorld::of(world())) physics->detach(*this);
    applied_ = {};
}

double VehicleController::forwardSpeed() const
{
    const Rigidbody* rb = body();
    return rb != nullptr ? rb->velocity().dot(gameObject().forward()) : 0.0;
}

double VehicleController::steerLimit() const
{
    return steerLimitAt(forwardSpeed());
}

double VehicleController::steerLimitAt(double speed) const
{
    const double t = std::clamp(std::abs(speed) / (80 / 3.6), 0.0, 1.0);
    return maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
}

double VehicleController::steeringWheelAngle() const
{
    const double lock = std::max(steeringLock, 0.0);
    return std::clamp(steerAngle_ * steeringRatio, -lock, lock);
}

int VehicleController::wheelsOnGround() const
{
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->wheelCount(); ++i) n += vehicle_->onGround(i);
    return n;
}

bool VehicleController::controlsShown() const
{
    const GameObject* c = controls.tryGet();
    return c != nullptr && c->activeInHierarchy();
}

DrivingControls* VehicleController::findControls() const
{
    const GameObject* c = controls.tryGet();
    return c != nullptr ? c->getComponentInChildren<DrivingControls>() : nullptr;
}

void VehicleController::build()
{
    PhysicsWorld& physics = *PhysicsWorld::of(world());
    Rigidbody& rb = rigidbody();
    GameObject& self = gameObject();
    teleports_ = rb.teleports();
    shapeRevision_ = rb.shapeRevision();

    if (!wheelsCaptured_) {
        // Wheel places, captured once: later the controller moves the models.
        wheelsCaptured_ = true;
        wheels_.clear();
        const Quat inv = self.rotation().conjugate();
        auto take = [&](const ObjList& list, bool front) {
            for (const ObjRef& r : list)
                if (const GameObject* w = r.tryGet())
                    wheels_.push_back({r, self.inverseTransformPoint(w->position()), inv * w->rotation(), front});
        };
        take(frontWheels, true);
        take(rearWheels, false);
        if (wheels_.empty()) {
            const double x = trackWidth / 2;
            for (bool front : {true, false})
                for (double side : {-x, x})
                    wheels_.push_back({{}, {side, axleHeight, front ? frontAxle : rearAxle}, Quat::identity(), front});
        }
        double fz = 0, rz = 0;
        int nf = 0, nr = 0;
        for (const Wheel& w : wheels_) {
            if (w.front) {
                fz += w.rest.z;
                ++nf;
            } else {
                rz += w.rest.z;
                ++nr;
            }
        }
        frontZ_ = nf > 0 ? fz / nf : frontAxle;
        rearZ_ = nr > 0 ? rz / nr : rearAxle;
    }

    RaycastVehicle::Suspension suspension;
    suspension.stiffness = suspensionStiffness;
    suspension.damping = suspensionDamping;
    suspension.compression = suspensionCompression;
    suspension.tyreGrip = tyreGrip;
    suspension.travel = suspensionTravel;
    // Far above what the bus puts on a wheel: the springs alone decide.
    suspension.maxForce = 1e7;
    vehicle_ = std::make_unique<RaycastVehicle>(physics, rb, suspension);
    // The chassis frame is the body's centre of mass.
    com_ = self.inverseTransformPoint(vehicle_->chassisCenter());

    // Where a wheel hangs at rest under the bus's weight.
    const double sag = kGravity / (static_cast<double>(wheels_.size()) * std::max(suspensionStiffness, 1e-3));
    for (const Wheel& w : wheels_) {
        const Vec3 connection = w.rest - com_ + Vec3{0, suspensionTravel - sag, 0};
        vehicle_->addWheel(connection, suspensionTravel, wheelRadius, w.front, rollInfluence);
    }
}

DriveInput VehicleController::gatherInput(double dt)
{
    DriveInput in;
    if (!controlsShown()) {
        buttonSteer_ = 0;
        return in;
    }
    if (autopilotEngaged_) return autopilot_;
    DrivingControls* dc = findControls();
    if (dc == nullptr) return in;
    in.throttle = std::clamp(dc->throttle, 0.0, 1.0);
    in.brake = std::clamp(dc->brake, 0.0, 1.0);
    in.handbrake = dc->handbrake;
    if (ControlScheme::current() == ControlScheme::SteeringWheel) {
        in.steer = std::clamp(dc->wheel, -1.0, 1.0);
    } else {
        const double target = (dc->right ? 1.0 : 0.0) - (dc->left ? 1.0 : 0.0);
        const double step = std::max(dc->buttonSteerRate, 0.0) * dt;
        buttonSteer_ = target > buttonSteer_ ? std::min(target, buttonSteer_ + step) : std::max(target, buttonSteer_ - step);
        in.steer = buttonSteer_;
    }
    return in;
}

void VehicleController::beforePhysicsStep(double dt)
{
    Rigidbody* rb = this->body();
    if (rb == nullptr || !rb->isActiveAndEnabled() || !RaycastVehicle::hasBody(*rb)) {
        if (rb == nullptr && !warnedNoBody_) {
            warnedNoBody_ = true;
            Log::get().errorf("VehicleController on '{}': no Rigidbody on the object; the vehicle cannot drive",
                              gameObject().path());
        }
        return;
    }
    // A rebuilt body may have moved its centre of mass, which the wheels hang from.
    if (!vehicle_ || !vehicle_->drives(*rb) || rb->shapeRevision() != shapeRevision_) {
        build();
        ++wheelMoves_;
    }
    if (rb->teleports() != teleports_) {
        // Placed somewhere new: the springs start from rest there.
        teleports_ = rb->teleports();
        vehicle_->resetSuspension();
        ++wheelMoves_;
    }
    const DriveInput in = gatherInput(dt);
    applied_ = in;
    if (rb->isKinematic) return;

    // A sleeping chassis has no velocity at all.
    const bool asleep = vehicle_->chassisAsleep();
    const Vec3 vel = asleep ? Vec3{} : vehicle_->chassisVelocity();
    const double v = asleep ? 0.0 : vel.dot(gameObject().forward());

    // Steering: toward the asked angle at the wheels' turning speed. (v is
    // forwardSpeed(): the physics step has applied any velocity set on the body.)
    const double target = std::clamp(in.steer, -1.0, 1.0) * steerLimitAt(v);
    const double turn = std::max(steerSpeed, 0.0) * dt;
    const double steeredFrom = steerAngle_;
    steerAngle_ = target > steerAngle_ ? std::min(target, steerAngle_ + turn) : std::max(target, steerAngle_ - turn);

    // Drive force (N, along +z, negative when reversing) and brake force (N).
    double drive = 0, brake = 0;
    const double wheelForce = std::max(engineTorque, 0.0) * gearRatio / std::max(wheelRadius, 0.05);
    auto taper = [](double limitKmh, double speed) { return std::clamp((limitKmh / 3.6 - speed) / kTaper, 0.0, 1.0); };
    if (in.throttle > 0) {
        if (v < -kStanding)
            brake += in.throttle * brakeForce;
        else if (engineOn)
            drive += in.throttle * wheelForce * taper(maxSpeed, v);
    }
    if (in.brake > 0) {
        if (v > kStanding || !engineOn || in.throttle > 0)
            brake += in.brake * brakeForce;
        else
            drive -= in.brake * wheelForce * taper(reverseSpeed, -v);
    }
    if (in.handbrake) {
        drive = 0;
        brake = brakeForce;
    }

    // A drive force or a turn of the wheels keeps the bus awake; without
    // them it may fall asleep at rest, and while it sleeps its wheels, held
    // by their brakes, need no update. (The steering limit follows the
    // speed, so a standing bus's last jitter moves a held wheel by a hair:
    // that is no turn.)
    if (drive != 0 || std::abs(steerAngle_ - steeredFrom) > kSteerTurn)
        vehicle_->wakeChassis();
    else
        vehicle_->letChassisRest();
    if (vehicle_->chassisAsleep()) return;

    // Rolling resistance works at the tyres (it never pushes the bus
    // backwards and holds it when it stands); air drag at the body.
    const double weight = vehicle_->chassisMass() * kGravity;
    const double rolling = std::max(rollingResistance, 0.0) * weight;
    const double speed = vel.length();
    if (speed > 1e-6) vehicle_->pushChassis(vel * (-0.5 * kAirDensity * airDragArea * speed));

    const int n = vehicle_->wheelCount();
    int driven = 0;
    for (const Wheel& w : wheels_) driven += !w.front;
    for (int i = 0; i < n; ++i) {
        const bool front = wheels_[static_cast<std::size_t>(i)].front;
        vehicle_->setSteering(i, front ? steerAngle_ * kDegToRad : 0.0);
        double force = !front && driven > 0 ? drive / driven : 0.0;
        if (force != 0 && std::abs(v) > 0.2) {
            // Driven wheels: rolling resistance comes off the drive force.
            const double r = (v > 0 ? 1.0 : -1.0) * rolling / n;
            force = force > 0 ? std::max(force - r, 1e-9) : std::min(force - r, -1e-9);
        }
        vehicle_->setEngineForce(i, force);
        // A brake limits the impulse that stops the wheel's rolling.
        vehicle_->setBrake(i, (brake + rolling) / n * dt);
    }
    vehicle_->update(dt, suspensionTravel + wheelRadius + 0.5);
    ++wheelMoves_;
}

void VehicleController::onLateUpdate()
{
    if (!vehicle_) return;
    GameObject& self = gameObject();
    // The wheels stand as placed while their springs and spin, the steering
    // and the bus's pose stand (no update since, or a sleeping bus).
    const bool same = placedMoves_ == wheelMoves_ && self.worldPoseVersion() == placedPose_ &&
                      sameBits(steerAngle_, placedSteer_);
    placedMoves_ = wheelMoves_;
    placedPose_ = self.worldPoseVersion();
    placedSteer_ = steerAngle_;
    // Wheel models follow their wheels: spring, steering and spin.
    const Quat rot = self.rotation();
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        Wheel& w = wheels_[i];
        GameObject* model = w.model.tryGet();
        if (model == nullptr) continue;
        if (same && model->worldPoseVersion() == w.placed) continue;
        const int k = static_cast<int>(i);
        const Vec3 connection = vehicle_->connection(k) + com_;
        const Vec3 centre = connection - Vec3{0, vehicle_->suspensionLength(k), 0};
        // The wheels of an axle mostly share their spin angle, so each axle keeps one.
        const Quat local = (w.front ? frontSteer_.at(steerAngle_) : kNoTurnAboutUp) *
                           (w.front ? frontSpin_ : rearSpin_).at(vehicle_->rotation(k) / kDegToRad) * w.restRot;
        model->setPose(self.transformPoint(centre), rot * local);
        w.placed = model->worldPoseVersion();
    }

    // The steering wheel rides on the bus: only its turn about the column changes.
    if (GameObject* wheel = steeringWheel.tryGet()) {
        const double turn = steeringWheelAngle();
        if (!steeringCaptured_) {
            steeringCaptured_ = true;
            steeringRest_ = wheel->localRotation();
        } else if (sameBits(turn, placedWheelTurn_)) {
            return;
        }
        placedWheelTurn_ = turn;
        // About +z a positive angle turns the rim's top to the left (-x): a turn to the right is negative.
        wheel->setLocalRotation(steeringRest_ * Quat::angleAxis(-turn, Vec3::forward()));
    }
}

}  // namespace bw
