// The loop-flow solver of one looped sub-network.
//
// The unknowns are the mass flows (kg/h) of the loops' closing edges; every other edge of the sub-network
// carries the signed sum of the flows of the loops it belongs to. The equations say that the signed
// pressure losses around each loop add up to zero. A damped Newton iteration drives the loop residuals
// (Pa), summed from the sections' unrounded losses, to zero. It starts from one linear solve in which each
// section's loss is a straight line through its losses at no flow and at its own starting flow, unless the
// user gave a section of the sub-network its starting flow; the first update after it takes the openings'
// secants instead of their tangents. The matrix of the residuals' derivatives is L diag(s) L^T, L holding
// +1 or -1 where a loop passes an edge forward or backward and s each section's own slope of its loss over
// its flow (from its law's derivative, or one extra evaluation of its law per update); it is symmetric,
// positive definite for laws that rise with the flow, and factorised as L D L^T by a sparse factorisation
// whose order and symbolic analysis are found once for the sub-network (Matrix.h). The flows move by the
// solution of the Newton system times the relaxation factor. A sub-network counts as solved when the mean loop residual is at most 0.01 Pa and the
// last update moved no loop flow by more than 1e-5 of its new value plus 1 g/h: low losses (doors, shafts)
// meet the residual test long before the flows are right.
//
// Faults are never silent: a matrix that cannot be factorised or is not positive definite, a flow or
// residual that is no finite number, and an iteration that spends its budget before it is solved each
// leave a message naming the sub-network's first closing section and its residual, and the last finite
// flows stay in the sections.
#pragma once
#include "calc/Networktree.h"

#include <cstdint>
#include <functional>
#include <vector>

class AirDensitySource;
class TDataModuleForm;
class THydraulic;
class TCalcRun;

using SubNetworkSolver = std::function<TSubNetworkResult(TLoopedSubNetwork& edges, int n, TCalcRun& run)>;

// The state of one calculation shared by its sub-network solves.
class TCalcRun {
public:
    explicit TCalcRun(const AirDensitySource& air) : Air(air) {}
    const AirDensitySource& Air;
    float Relaxation = 1;       // registry value DEBUG\RelaxationValue
    int32_t CountMax = 0;       // registry value DEBUG\CountMax: iteration cap across all sub-networks, 0 none
    const TDataModuleForm* Store = nullptr;  // group paths of the messages
    SubNetworkSolver Solver;    // solves each sub-network; SolveSubNetwork when empty (tests put in their own)
};

// The mean residual below which a sub-network counts as solved, Pa.
constexpr double ConvergedResidual = 0.01;
// The largest move of a loop flow in the last update for the flows to count as settled: this fraction of
// the new flow plus the margin (kg/h).
constexpr double SettledFlowFraction = 1e-5;
constexpr double SettledFlowMargin = 0.001;
bool FlowSettled(double before, double after);
// The derivative step of a section's slope (kg/h), from its flow (kg/h).
constexpr double DerivativeStepFraction = 0.01;
constexpr double MinimumDerivativeStep = 0.001;
double SectionFlowStep(double flow);
// The flow (kg/h) from which an opening's slope is taken from its law's derivative.
constexpr double ExactSlopeFlow = 100 * MinimumDerivativeStep;
// Far from the solution, while the mean residual exceeds StretchedStepResidual (Pa), each update also tries
// the Newton step stretched by StretchedStepFactor and keeps it when it leaves the smaller mean residual:
// where a flow approaches its solution from above, an opening's |V|^1.5 law makes the plain step fall short
// by about a third. The update that takes the openings' secants (after the linear start) is not stretched.
// A relaxation value other than 1 is taken as given.
constexpr double StretchedStepResidual = 100;
constexpr double StretchedStepFactor = 1.3;
// The slope of the element's loss over its mass flow (Pa per kg/h) at its flow, loss being its loss there;
// with secant, an opening's slope is its secant through no flow (loss over flow) instead of its tangent.
double SectionSlope(THydraulic& h, double loss, const AirDensitySource& air, bool secant = false);
// Whether SectionSlope takes the element's slope from the opening's law (else from a forward difference).
bool TakesOpeningSlope(const THydraulic& h);

// Solves the sub-network whose first n edges close its loops; the flows stay in the sections' elements.
TSubNetworkResult SolveSubNetwork(TLoopedSubNetwork& edges, int n, TCalcRun& run);

// The members of a closing edge's loop: SetLoopFlag adds the edge at a position (forward for direction
// 1) and warns of a position beyond the sub-network.
void SetLoopFlag(TLoopEdgeInfo& closing, int position, int direction);
bool IsLoopMember(const TLoopEdgeInfo& closing, int position);
bool IsLoopForward(const TLoopEdgeInfo& closing, int position);

// The solver's steps, exposed for the tests: the local point numbering (reorders the tree edges) and the
// loops' members.
void NumberLocalPoints(TLoopedSubNetwork& edges, int n);
void MarkLoopMembership(TLoopedSubNetwork& edges, int n);
