# SPDX-License-Identifier: Apache-2.0
# Copyright 2027 the Quorvane developers
"""An independent finite-element solve of the same electrostatic model as
Quorvane's field solve, to check its figures against: gmsh meshes the true
geometry (circles as circles), dolfinx solves Laplace's equation
div(er grad u) = 0 with Lagrange elements, the permittivity piecewise
constant per layer and every conductor a Dirichlet boundary.

Conductors are zero-thickness surfaces embedded in the volume (electrodes)
or holes in it (the finger, a column from its bottom to the box's top wall);
the box's walls are grounded.

Charges come from the discrete solution's own residual, not from the field
on the surface: with u_i the solution for conductor i at 1 V and phi_j any
finite-element function that is 1 on conductor j's degrees of freedom and 0
on every other Dirichlet one, Q_ij = a(u_i, phi_j) = integral of
er grad u_i . grad phi_j. Because a(u_i, w) = 0 for every w that vanishes on
the Dirichlet boundaries, this does not depend on phi_j's interior values and
equals a(u_i, u_j), the Maxwell matrix of the energy form: symmetric, and
converging at twice the rate of the field's gradient (the energy norm's
rate squared), where a surface integral of grad u would converge at the
gradient's rate and miss the charge on the edges' singular field. The
diagonal is the discrete energy 2W / V^2, which a conforming method
approaches from above.
"""
import gc
import logging
import math
import resource
import time
from dataclasses import dataclass, field

import gmsh
import ufl
from dolfinx import fem
from dolfinx.fem.petsc import LinearProblem, assemble_vector
from dolfinx.io import gmshio
from mpi4py import MPI
from petsc4py import PETSc

logging.getLogger().setLevel(logging.WARNING)

EPS0_FF_PER_MM = 8.8541878128  # eps0 in fF/mm, as src/physics/potential_solve.h


@dataclass
class Rect:
    x0: float
    y0: float
    x1: float
    y1: float


@dataclass
class Disc:
    cx: float
    cy: float
    diameter: float


@dataclass
class Ring:
    cx: float
    cy: float
    inner_diameter: float
    outer_diameter: float


@dataclass
class Conductor:
    name: str
    role: str  # "sense", "drive", "ground"
    z: float  # the copper plane it lies in
    shapes: list


@dataclass
class Finger:
    shapes: list  # its footprint (Disc, or Rects whose union it is)
    bottom: float  # z of its lowest face


@dataclass
class Model:
    # A box [x0, x1] x [y0, y1] x [z0, z1] with grounded walls, or a
    # grounded sphere of this radius about the origin.
    box: tuple = None
    sphere_radius: float = None
    layers: list = field(default_factory=list)  # (z0, z1, er); air elsewhere
    conductors: list = field(default_factory=list)
    # The mesh's size at a distance d (mm) from the nearest electrode edge:
    # scale * min(near * (d + core)^0.75, far). The field near a thin
    # electrode's edge grows as d^0.5; sizes growing as d^0.75 keep P2
    # elements' energy error of second order in `scale` there, as in the
    # smooth field (the edge's own singularity would make it first order on
    # meshes of one size).
    scale: float = 1.0
    near: float = 0.5
    core: float = 0.01
    far: float = 4.0


def _shape_surfaces(occ, shape, z):
    """OCC surface tags of one shape at height z."""
    if isinstance(shape, Rect):
        return [occ.addRectangle(shape.x0, shape.y0, z, shape.x1 - shape.x0, shape.y1 - shape.y0)]
    if isinstance(shape, Disc):
        r = 0.5 * shape.diameter
        return [occ.addDisk(shape.cx, shape.cy, z, r, r)]
    if isinstance(shape, Ring):
        ro, ri = 0.5 * shape.outer_diameter, 0.5 * shape.inner_diameter
        outer = occ.addDisk(shape.cx, shape.cy, z, ro, ro)
        inner = occ.addDisk(shape.cx, shape.cy, z, ri, ri)
        cut, _ = occ.cut([(2, outer)], [(2, inner)])
        return [t for d, t in cut if d == 2]
    raise TypeError(f"unknown shape {shape!r}")


def _finger_volumes(occ, finger, top):
    height = top - finger.bottom + 1.0  # through the top wall
    tags = []
    for s in finger.shapes:
        if isinstance(s, Disc):
            tags.append(occ.addCylinder(s.cx, s.cy, finger.bottom, 0, 0, height, 0.5 * s.diameter))
        elif isinstance(s, Rect):
            tags.append(occ.addBox(s.x0, s.y0, finger.bottom, s.x1 - s.x0, s.y1 - s.y0, height))
        else:
            raise TypeError(f"a finger is discs or rects, not {s!r}")
    dimtags = [(3, t) for t in tags]
    if len(dimtags) > 1:
        dimtags, _ = occ.fuse(dimtags[:1], dimtags[1:])
    return dimtags


def _z_of(dim, tag):
    return gmsh.model.occ.getCenterOfMass(dim, tag)[2]


def _on_finger(curve, finger, top):
    """Whether a curve lies on the finger's surface (below the top wall)."""
    x0, y0, z0, x1, y1, z1 = gmsh.model.getBoundingBox(1, curve)
    if z1 > top - 1e-9 and z0 > top - 1e-9:
        return False
    px, py = 0.5 * (x0 + x1), 0.5 * (y0 + y1)
    for s in finger.shapes:
        if isinstance(s, Disc):
            if math.hypot(px - s.cx, py - s.cy) <= 0.5 * s.diameter + 1e-9:
                return True
        elif s.x0 - 1e-9 <= px <= s.x1 + 1e-9 and s.y0 - 1e-9 <= py <= s.y1 + 1e-9:
            return True
    return False


def build_mesh(model, with_finger, finger):
    """Meshes the model in gmsh (linear tetrahedra); returns the dolfinx mesh,
    its cell and facet tags, each conductor's facet tag by name, the walls'
    facet tag and the relative permittivity of each cell tag."""
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("peer")
    occ = gmsh.model.occ
    if model.sphere_radius is not None:
        outer = [(3, occ.addSphere(0, 0, 0, model.sphere_radius))]
        top = model.sphere_radius
    else:
        x0, x1, y0, y1, z0, z1 = model.box
        outer = [(3, occ.addBox(x0, y0, z0, x1 - x0, y1 - y0, z1 - z0))]
        top = z1
    if with_finger and finger is not None:
        outer, _ = occ.cut(outer, _finger_volumes(occ, finger, top))
    # The layers' interfaces as planes through the box, so that every
    # material boundary is a mesh face.
    planes = []
    if model.box is not None:
        x0, x1, y0, y1, _, _ = model.box
        heights = sorted({z for z0_, z1_, _ in model.layers for z in (z0_, z1_)})
        for z in heights:
            planes.append((2, occ.addRectangle(x0 - 1, y0 - 1, z, x1 - x0 + 2, y1 - y0 + 2)))
    electrode_tags = {}
    pieces = []
    for c in model.conductors:
        surfaces = []
        for s in c.shapes:
            surfaces += _shape_surfaces(occ, s, c.z)
        dimtags = [(2, t) for t in surfaces]
        if len(dimtags) > 1:
            dimtags, _ = occ.fuse(dimtags[:1], dimtags[1:])
        electrode_tags[c.name] = dimtags
        pieces += dimtags
    tools = planes + pieces
    out, out_map = occ.fragment(outer, tools)
    occ.synchronize()
    # out_map[i] is what the i-th input became: outer first, then tools.
    n_outer = len(outer)
    conductor_surfaces = {}
    offset = n_outer + len(planes)
    for c in model.conductors:
        new = []
        for k in range(len(electrode_tags[c.name])):
            new += [t for d, t in out_map[offset + k] if d == 2]
        offset += len(electrode_tags[c.name])
        conductor_surfaces[c.name] = sorted(set(new))
    # Pieces of the planes outside the box were not kept with the volume:
    # remove every surface that bounds no volume and is no electrode.
    volumes = [t for d, t in gmsh.model.getEntities(3)]
    kept = set()
    for v in volumes:
        _, bounds = gmsh.model.getAdjacencies(3, v)
        kept.update(bounds)
    for tags in conductor_surfaces.values():
        kept.update(tags)
    stray = [(2, t) for d, t in gmsh.model.getEntities(2) if t not in kept]
    if stray:
        gmsh.model.removeEntities(stray, recursive=True)
    # Materials: each volume's permittivity from its centre's height.
    permittivity = {}
    for v in volumes:
        z = _z_of(3, v)
        er = 1.0
        for z0_, z1_, e in model.layers:
            if z0_ < z < z1_:
                er = e
        permittivity.setdefault(er, []).append(v)
    cell_er = {}
    for n, (er, vs) in enumerate(sorted(permittivity.items()), start=1):
        gmsh.model.addPhysicalGroup(3, vs, n)
        cell_er[n] = er
    facet_tag = {}
    for n, c in enumerate(model.conductors, start=1):
        gmsh.model.addPhysicalGroup(2, conductor_surfaces[c.name], n)
        facet_tag[c.name] = n
    # The walls (and the finger's surface): every surface bounding one
    # volume that is no electrode.
    electrode_set = {t for tags in conductor_surfaces.values() for t in tags}
    wall = []
    for d, t in gmsh.model.getEntities(2):
        if t in electrode_set:
            continue
        up, _ = gmsh.model.getAdjacencies(2, t)
        if len(up) == 1:
            wall.append(t)
    wall_tag = len(model.conductors) + 1
    gmsh.model.addPhysicalGroup(2, wall, wall_tag)
    # Sizes: fine at the electrodes' edges (and the finger's lowest edge),
    # growing linearly with the distance from them.
    # A curve between two faces of one conductor (cells fused side by side)
    # is no edge.
    edges = set()
    for tags in conductor_surfaces.values():
        own = set(tags)
        for t in tags:
            _, bounds = gmsh.model.getAdjacencies(2, t)
            for b in bounds:
                faces, _ = gmsh.model.getAdjacencies(1, b)
                if sum(1 for f in faces if f in own) == 1:
                    edges.add(b)
    if with_finger and finger is not None:
        # All the finger's edges: its bottom rim, and a footprint of cells
        # has vertical edges and corners whose fields are singular too.
        for d, t in gmsh.model.getEntities(1):
            zmin = gmsh.model.getBoundingBox(1, t)[2]
            if zmin > finger.bottom - 1e-9 and _on_finger(t, finger, top):
                edges.add(t)
    fld = gmsh.model.mesh.field
    dist = fld.add("Distance")
    fld.setNumbers(dist, "CurvesList", sorted(edges))
    fld.setNumber(dist, "NumPointsPerCurve", 400)
    thr = fld.add("MathEval")
    fld.setString(
        thr,
        "F",
        f"{model.scale} * Min({model.near} * (F{dist} + {model.core})^0.75, {model.far})",
    )
    fld.setAsBackgroundMesh(thr)
    gmsh.option.setNumber("Mesh.MeshSizeExtendFromBoundary", 0)
    gmsh.option.setNumber("Mesh.MeshSizeFromPoints", 0)
    gmsh.option.setNumber("Mesh.MeshSizeFromCurvature", 0)
    gmsh.option.setNumber("Mesh.Algorithm", 6)
    gmsh.option.setNumber("Mesh.Algorithm3D", 1)  # Delaunay: keeps to the size field better than HXT
    gmsh.option.setNumber("General.NumThreads", 1)
    gmsh.model.mesh.generate(3)
    mesh, cell_tags, facet_tags = gmshio.model_to_mesh(gmsh.model, MPI.COMM_WORLD, 0, gdim=3)
    gmsh.finalize()
    return mesh, cell_tags, facet_tags, facet_tag, wall_tag, cell_er


@dataclass
class Solve:
    # Maxwell matrix rows in fF: charges[driven][name] with `driven` at 1 V.
    charges: dict
    dofs: int
    cells: int
    seconds: float


def solve_model(model, driven, with_finger=False, finger=None, degree=2, rtol=1e-10):
    """Solves with each conductor named in `driven` at 1 V in turn (all
    others and the walls at 0 V) and returns every conductor's charge."""
    start = time.monotonic()
    mesh, cell_tags, facet_tags, facet_tag, wall_tag, cell_er = build_mesh(
        model, with_finger, finger
    )
    V = fem.FunctionSpace(mesh, ("Lagrange", degree))
    Q = fem.FunctionSpace(mesh, ("DG", 0))
    er = fem.Function(Q)
    for tag, value in cell_er.items():
        er.x.array[cell_tags.indices[cell_tags.values == tag]] = value
    fdim = mesh.topology.dim - 1
    conductor_dofs = {
        name: fem.locate_dofs_topological(V, fdim, facet_tags.indices[facet_tags.values == tag])
        for name, tag in facet_tag.items()
    }
    wall_dofs = fem.locate_dofs_topological(
        V, fdim, facet_tags.indices[facet_tags.values == wall_tag]
    )
    u, v = ufl.TrialFunction(V), ufl.TestFunction(V)
    a = er * ufl.dot(ufl.grad(u), ufl.grad(v)) * ufl.dx
    zero = fem.Constant(mesh, PETSc.ScalarType(0.0))
    rhs = zero * v * ufl.dx
    charges = {}
    for name in driven:
        bcs = [fem.dirichletbc(zero, wall_dofs, V)]
        for other, dofs in conductor_dofs.items():
            value = 1.0 if other == name else 0.0
            bcs.append(fem.dirichletbc(PETSc.ScalarType(value), dofs, V))
        problem = LinearProblem(
            a,
            rhs,
            bcs=bcs,
            petsc_options={
                "ksp_type": "cg",
                "pc_type": "hypre",
                "pc_hypre_type": "boomeramg",
                "ksp_rtol": rtol,
                "ksp_max_it": 2000,
                # Lean coarsening for 3D P2 operators: a fraction of the
                # default hierarchy's memory for a few more iterations.
                "pc_hypre_boomeramg_coarsen_type": "HMIS",
                "pc_hypre_boomeramg_interp_type": "ext+i",
                "pc_hypre_boomeramg_strong_threshold": 0.6,
                "pc_hypre_boomeramg_P_max": 4,
                "pc_hypre_boomeramg_agg_nl": 1,
            },
        )
        uh = problem.solve()
        reason = problem.solver.getConvergedReason()
        if reason <= 0:
            raise RuntimeError(f"the solve for {name} did not converge ({reason})")
        # The residual of the unconstrained form at the solution: its entry
        # at a Dirichlet node is that node's share of the charge.
        residual = assemble_vector(fem.form(er * ufl.dot(ufl.grad(uh), ufl.grad(v)) * ufl.dx))
        residual.ghostUpdate(addv=PETSc.InsertMode.ADD, mode=PETSc.ScatterMode.REVERSE)
        r = residual.array
        row = {}
        owned = V.dofmap.index_map.size_local * V.dofmap.index_map_bs
        for other, dofs in conductor_dofs.items():
            local = dofs[dofs < owned]
            row[other] = MPI.COMM_WORLD.allreduce(float(r[local].sum()), op=MPI.SUM) * EPS0_FF_PER_MM
        local = wall_dofs[wall_dofs < owned]
        row["walls"] = MPI.COMM_WORLD.allreduce(float(r[local].sum()), op=MPI.SUM) * EPS0_FF_PER_MM
        charges[name] = row
        # Free the operator and its hierarchy before the next solve.
        residual.destroy()
        problem.solver.destroy()
        problem.A.destroy()
        problem.b.destroy()
        del problem, uh
        gc.collect()
    dofs = V.dofmap.index_map.size_global * V.dofmap.index_map_bs
    cells = mesh.topology.index_map(mesh.topology.dim).size_global
    del V, Q, er, mesh, cell_tags, facet_tags, conductor_dofs, wall_dofs
    gc.collect()
    return Solve(charges, dofs, cells, time.monotonic() - start)


def peak_memory_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
