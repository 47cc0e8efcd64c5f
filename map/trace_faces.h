// trace_faces.h - one face against a moving sphere or a segment, recording the nearest contact in a traceRecord_t.
#pragma once

struct mapFace_t;
struct traceRecord_t;

// The sphere of the given radius at record.start moving by record.move against the face's front: when it
// touches the face within the move, nearer than any contact recorded before, the contact is recorded
// (nearest = distance travelled, hitPoint, hitNormal, found). The answer says whether it was recorded.
bool slideSphereHitsFace(const mapFace_t& face, traceRecord_t& record, float radius);
// The same test with the coarser plane tolerance on both sides of the plane, for the sphere sweep.
void sweepSphereHitsFace(const mapFace_t& face, traceRecord_t& record, float radius);

// The segment from record.start by record.move against the face, seen from its front and from within
// reach: a crossing inside the face nearer than record.nearest is recorded.
void segmentHitsFace(const mapFace_t& face, traceRecord_t& record);
