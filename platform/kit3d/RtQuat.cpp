/*
 * Converts the rotation part of a matrix to a unit quaternion. The rows are normalised first,
 * which removes scale, and the translation is not read.
 */
#include "platform/kit3d/RtQuat.h"

#include <cmath>

RwBool RtQuatConvertFromMatrix(RtQuat* q, const RwMatrix* matrix) {
    const RwV3d* rows[3] = {&matrix->right, &matrix->up, &matrix->at};
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        double x = rows[i]->x, y = rows[i]->y, z = rows[i]->z;
        double len = std::sqrt(x * x + y * y + z * z);
        // Written as a negated test so that a NaN length fails too. A zero or non-finite row
        // returns 0 and leaves *q untouched.
        if (!(len > 0.0) || !std::isfinite(len)) return 0;
        m[i][0] = x / len, m[i][1] = y / len, m[i][2] = z / len;
    }
    // Row form: right = (1 - 2(y² + z²), 2(xy + wz), 2(xz - wy)) and so on. Take the largest of
    // the four squared components from the diagonal, then the rest from the off-diagonal sums.
    double tr = m[0][0] + m[1][1] + m[2][2];
    double x, y, z, w;
    // Dividing by the largest component keeps s well away from zero. The identity has trace 3, so
    // s = 4 and w = 1; a half turn about x has diagonal (1, -1, -1), takes the next branch and
    // gives x = 1, w = 0.
    if (tr >= m[0][0] && tr >= m[1][1] && tr >= m[2][2]) {
        double s = 2.0 * std::sqrt(1.0 + tr);
        w = 0.25 * s;
        x = (m[1][2] - m[2][1]) / s;
        y = (m[2][0] - m[0][2]) / s;
        z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
        w = (m[1][2] - m[2][1]) / s;
    } else if (m[1][1] >= m[2][2]) {
        double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        y = 0.25 * s;
        x = (m[0][1] + m[1][0]) / s;
        z = (m[1][2] + m[2][1]) / s;
        w = (m[2][0] - m[0][2]) / s;
    } else {
        double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        z = 0.25 * s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        w = (m[0][1] - m[1][0]) / s;
    }
    // Rows that aren't quite perpendicular give a length other than 1, so the result is normalised
    // again.
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 0.0) || !std::isfinite(n)) return 0;
    *q = {static_cast<f32>(x / n), static_cast<f32>(y / n), static_cast<f32>(z / n),
          static_cast<f32>(w / n)};
    return 1;
}
